/* Reference counting for every COM object of the layer: AddRef and Release
   return the new count, the object deletes itself at zero, and each live
   object counts in layer_live_objects(). */
#ifndef LAYER_COM_OBJECT_H
#define LAYER_COM_OBJECT_H

#include <windows.h>

#include <string.h>

void layer_object_born();
void layer_object_died();

template <class Interface>
class ComObject : public Interface {
public:
    explicit ComObject(const IID &iid) : iid_(iid) { layer_object_born(); }
    virtual ~ComObject() { layer_object_died(); }
    ComObject(const ComObject &) = delete;
    ComObject &operator=(const ComObject &) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (memcmp(&riid, &IID_IUnknown, sizeof(IID)) != 0 && memcmp(&riid, &iid_, sizeof(IID)) != 0)
            return E_NOINTERFACE;
        AddRef();
        *object = static_cast<Interface *>(this);
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }

private:
    const IID &iid_;
    ULONG refs_ = 1;
};

#endif
