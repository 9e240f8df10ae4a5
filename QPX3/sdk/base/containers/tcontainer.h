// The abstract container and iterator of the SDK's lists. Elements are held
// by value; comparisons use ==.
#pragma once

#include "sdk/base/core/ftypes.h"

namespace Ostrel {

template <class T>
class TIterator;

template <class T>
class TContainer {
public:
    virtual ~TContainer() {}
    virtual TContainer<T>* newInstance() const = 0;
    virtual int32 total() const { return size_; }
    virtual bool isEmpty() const { return total() == 0; }
    virtual int32 size() const { return size_; }
    virtual bool add(const T& e) = 0;
    virtual bool remove(const T& e) = 0;
    virtual bool remove(const TIterator<T>& it) = 0;
    virtual bool removeAt(int32 index) = 0;
    virtual void removeAll() = 0;
    // The element, or the empty element when there is none at index.
    virtual T& at(int32 index);
    // The stored element equal to e, or the empty element.
    virtual T& lookup(const T& e);
    virtual bool contains(const T& e) const;
    virtual int32 occurrences(const T& e) const;
    // A new iterator at the first element; the caller deletes it.
    virtual TIterator<T>* newIterator() const = 0;

    // What a failed lookup answers. Each such answer is a fresh empty value, so
    // a caller that writes through it changes nothing the container relies on.
    T& emptyElement() const
    {
        emptyAnswer = empty;
        return emptyAnswer;
    }

protected:
    const T empty{};
    mutable T emptyAnswer{};
    int32 size_ = 0;  // arrays: the capacity; lists: the element count
};

template <class T>
class TIterator {
public:
    virtual ~TIterator() {}
    virtual bool done() const = 0;
    // The element at the position, then one on (the empty element when done).
    virtual T& next() = 0;
    // The element at the position, then one back (the empty element when done).
    virtual T& previous() = 0;
    virtual T& current() const = 0;
    virtual void first() = 0;
    virtual void last() = 0;
};

template <class T>
T& TContainer<T>::at(int32 index)
{
    TIterator<T>* it = newIterator();
    for (int32 i = 0; it && !it->done(); ++i) {
        T& e = it->next();
        if (i == index) {
            delete it;
            return e;
        }
    }
    delete it;
    return emptyElement();
}

template <class T>
T& TContainer<T>::lookup(const T& e)
{
    TIterator<T>* it = newIterator();
    while (it && !it->done()) {
        T& candidate = it->next();
        if (candidate == e) {
            delete it;
            return candidate;
        }
    }
    delete it;
    return emptyElement();
}

template <class T>
bool TContainer<T>::contains(const T& e) const
{
    return occurrences(e) > 0;
}

template <class T>
int32 TContainer<T>::occurrences(const T& e) const
{
    int32 n = 0;
    TIterator<T>* it = newIterator();
    while (it && !it->done())
        if (it->next() == e)
            ++n;
    delete it;
    return n;
}

} // namespace Ostrel
