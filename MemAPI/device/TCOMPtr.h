// Reference-counting pointer to a COM-style object: assignment adds a
// reference to the new object and releases the old one; assigning the same
// object changes nothing.
#pragma once

template <class T>
class TCOMPtr {
public:
    TCOMPtr() = default;
    TCOMPtr(T* p) : p_(p)
    {
        if (p_)
            p_->AddRef();
    }
    TCOMPtr(const TCOMPtr& o) : TCOMPtr(o.p_) {}
    ~TCOMPtr() { reset(); }

    TCOMPtr& operator=(T* p)
    {
        if (p == p_)
            return *this;
        if (p)
            p->AddRef();
        T* old = p_;
        p_ = p;
        if (old)
            old->Release();
        return *this;
    }
    TCOMPtr& operator=(const TCOMPtr& o) { return *this = o.p_; }

    // Takes over a reference the caller already holds (a new object's first).
    void attach(T* p)
    {
        reset();
        p_ = p;
    }
    void reset()
    {
        T* old = p_;
        p_ = nullptr;
        if (old)
            old->Release();
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};
