// Owns one object and deletes it at the end of its life (or when given another).
#pragma once

template <class T>
class StDeleter {
public:
    explicit StDeleter(T* object = nullptr) : mObject(object) {}
    ~StDeleter() { delete mObject; }
    StDeleter(const StDeleter&) = delete;
    StDeleter& operator=(const StDeleter&) = delete;

    void Adopt(T* object) {
        if (object != mObject) {
            delete mObject;
            mObject = object;
        }
    }
    T* Release() {
        T* object = mObject;
        mObject = nullptr;
        return object;
    }
    T* Get() const { return mObject; }
    T* operator->() const { return mObject; }
    explicit operator bool() const { return mObject != nullptr; }

private:
    T* mObject;
};
