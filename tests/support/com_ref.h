/* One counted reference to a COM object, released when the holder goes, so
   that a test that stops at a failed ASSERT reports that failure and not
   also the objects it left alive. */
#ifndef TESTS_COM_REF_H
#define TESTS_COM_REF_H

#include <stddef.h>

template <class T>
class Ref {
public:
    Ref() = default;
    /* Takes over a reference the caller holds. */
    explicit Ref(T *object) : object_(object) {}
    ~Ref() { reset(); }
    Ref(const Ref &) = delete;
    Ref &operator=(const Ref &) = delete;

    T *get() const { return object_; }
    T *operator->() const { return object_; }
    explicit operator bool() const { return object_ != NULL; }

    /* Releases what is held, then gives the slot to an out-parameter. */
    T **out()
    {
        reset();
        return &object_;
    }
    void reset()
    {
        if (object_) {
            object_->Release();
            object_ = NULL;
        }
    }

private:
    T *object_ = NULL;
};

#endif
