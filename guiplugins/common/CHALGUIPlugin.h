// The plug-in object every property GUI bundle exports: reference counting, the interface ids it answers, the
// form it owns by value and the implementation that binds the form to one device. A bundle instantiates it with
// its form, its implementation and the trace texts of its factory, inside its own namespace, and exports only
// MyFactoryFunction (TARN_GUI_PLUGIN_FACTORY).
#pragma once

#include <iostream>
#include <string>

#include <QString>

#include "CFPlugIn.h"
#include "CFUUID.h"
#include "HALGUIPlugIn.h"

namespace guiplugins {

// E_NOINTERFACE of the COM-style interfaces.
inline constexpr HRESULT kNoInterface = static_cast<HRESULT>(0x80000004);

// Traits give three texts: factoryCalled, objectCreated and noMatch (each written with a line break).
// The QD4's texts, which the WV9 and RJ6 dialogs write too: they were made from the QD4's.
struct QD4Traces {
    static constexpr const char* factoryCalled = "MyFactory Function (CHALGUIPlugin (qd4)) called";
    static constexpr const char* objectCreated =
        "MyFactory Function (CHALGUIPlugin (qd4)) Interface found - object created";
    static constexpr const char* noMatch = "MyFactory Function (QD4Transporter No match found";
};

template <class Form, class Implementation, class Traits>
class CHALGUIPlugin : public IHALGUIPlugin {
public:
    CHALGUIPlugin(IUnknown* outer, CFUUIDBytes factoryId, bool registerFactory)
        : m_outer(outer), m_form(nullptr, nullptr, false, Qt::WindowFlags()) {
        CFUUIDRef id = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, factoryId);
        if (registerFactory) {
            m_factoryId = static_cast<CFUUIDRef>(CFRetain(id));
            CFPlugInAddInstanceForFactory(m_factoryId);
        }
        CFRelease(id);
        Init_CHALGUIPlugin();
    }
    ~CHALGUIPlugin() override { delete m_implementation; }
    CHALGUIPlugin(const CHALGUIPlugin&) = delete;
    CHALGUIPlugin& operator=(const CHALGUIPlugin&) = delete;

    // The body of the bundle's MyFactoryFunction.
    static void* factory(CFAllocatorRef, CFUUIDRef type) {
        std::cout << Traits::factoryCalled << '\n';
        if (type == nullptr || !(CFUUIDGetUUIDBytes(type) == IID_HALGUIPlugInBytes)) {
            std::cout << Traits::noMatch << '\n';
            return nullptr;
        }
        std::cout << Traits::objectCreated << '\n';
        return static_cast<IUnknown*>(new CHALGUIPlugin(nullptr, IID_IUnknown, false));
    }

    HRESULT QueryInterface(CFUUIDBytes iid, void** out) override {
        if (m_outer != nullptr) return m_outer->QueryInterface(iid, out);
        return NonDelegatingQueryInterface(iid, out);
    }
    ULONG AddRef() override {
        if (m_outer != nullptr) return m_outer->AddRef();
        return static_cast<ULONG>(++m_refCount);
    }
    ULONG Release() override {
        if (m_outer != nullptr) return m_outer->Release();
        const SInt32 count = --m_refCount;
        if (count == 0) {
            CFUUIDRef factoryId = m_factoryId;
            delete this;
            if (factoryId != nullptr) {
                CFPlugInRemoveInstanceForFactory(factoryId);
                CFRelease(factoryId);
            }
        }
        return static_cast<ULONG>(count);
    }

    void show() override {
        m_form.show();
        m_form.raise();
    }
    // Nothing in the system calls it; it hides the dialog as a host would expect.
    void hide() override { m_form.hide(); }
    void setCaption(std::string& caption) override { m_form.setWindowTitle(QString::fromStdString(caption)); }
    void setITarnDevice(VelmorTarn::ITarnDevice* device, VelmorTarn::IApplicationProperties* properties) override {
        delete m_implementation;
        m_implementation = nullptr;
        m_implementation = new Implementation(&m_form, device, properties);
    }

    // For the bundle's own use and its tests.
    Form& form() { return m_form; }
    Implementation* implementation() const { return m_implementation; }
    SInt32 referenceCount() const { return m_refCount; }

private:
    void Init_CHALGUIPlugin() { m_implementation = nullptr; }

    HRESULT NonDelegatingQueryInterface(CFUUIDBytes iid, void** out) {
        CFUUIDRef requested = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, iid);
        const CFUUIDBytes bytes = CFUUIDGetUUIDBytes(requested);
        CFRelease(requested);
        if (bytes == IID_IUnknown || bytes == IID_HALGUIPlugInBytes) {
            static_cast<IHALGUIPlugin*>(this)->AddRef();
            *out = static_cast<IUnknown*>(this);
            return 0;
        }
        *out = nullptr;
        return kNoInterface;
    }

    SInt32 m_refCount = 1;
    IUnknown* m_outer = nullptr;
    CFUUIDRef m_factoryId = nullptr;
    Form m_form;
    Implementation* m_implementation = nullptr;
};

}  // namespace guiplugins

// Exports the bundle's factory for one instantiation of the plug-in object.
#define TARN_GUI_PLUGIN_FACTORY(PluginClass)                                                      \
    extern "C" __attribute__((visibility("default"))) void* MyFactoryFunction(CFAllocatorRef allocator, \
                                                                              CFUUIDRef type) {  \
        return PluginClass::factory(allocator, type);                                             \
    }
