// The scripting model's object: what documents and the application are to Apple events. Only the part that
// documents hand back when made is kept here.
#pragma once

class LModelObject {
public:
    LModelObject() = default;
    LModelObject(const LModelObject&) = delete;
    LModelObject& operator=(const LModelObject&) = delete;
    virtual ~LModelObject() = default;
};
