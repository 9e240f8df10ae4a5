// The growable array of the SDK and its iterator.
#pragma once

#include "sdk/base/containers/tcontainer.h"

#include <new>

namespace Ostrel {

template <class T>
class TArrayIterator;

// Storage and element handling shared by arrays; a subclass decides through shouldGo where add
// inserts and through index how an element is found. Places 0 to count - 1 hold elements, and
// size_ is the capacity, so count never exceeds size_. References from at and lookup point into
// entries and end when resize swaps the block.
template <class T>
class TArrayBase : public TContainer<T> {
public:
    // delta: 0 fixed capacity, -1 doubling (from 10), n > 0 grow by n places.
    explicit TArrayBase(int32 initialSize = 0, int32 growth = 10) : delta(growth)
    {
        // size_ is set only once the allocation has succeeded, so a failed one leaves a valid
        // array of capacity 0 that add may still grow. The new places are capacity, not elements:
        // count stays 0.
        if (initialSize > 0) {
            entries = new (std::nothrow) T[initialSize];
            if (entries)
                this->size_ = initialSize;
        }
    }
    ~TArrayBase() override { delete[] entries; }
    TArrayBase(const TArrayBase&) = delete;
    TArrayBase& operator=(const TArrayBase&) = delete;

    int32 total() const override { return count; }
    bool isEmpty() const override { return count == 0; }
    int32 size() const override { return this->size_; }

    bool add(const T& e) override { return doInsertAt(shouldGo(e), e); }
    bool remove(const T& e) override
    {
        if (count == 0)
            return false;
        int32 i = index(e);
        return i >= 0 && removeAt(i);
    }
    bool remove(const TIterator<T>& it) override
    {
        const T e = it.current();  // a copy: removal writes the place over
        return remove(e);
    }
    bool removeAt(int32 i) override
    {
        if (i < 0 || i >= count)
            return false;
        // Closes the gap from the front so that order is kept. With count 4 and i 1, places 2 and
        // 3 move to 1 and 2, and place 3 is then vacant.
        for (int32 k = i; k < count - 1; ++k)
            entries[k] = entries[k + 1];
        // The vacated place stays constructed, so writing the empty value over it drops whatever
        // the old element held, such as a reference.
        entries[count - 1] = this->empty;
        --count;
        return true;
    }
    void removeAll() override
    {
        // Emptying each used place releases what the elements held; the capacity is kept for later
        // adds.
        for (int32 k = 0; k < count; ++k)
            entries[k] = this->empty;
        count = 0;
    }
    T& at(int32 i) override { return (i >= 0 && i < count) ? entries[i] : this->emptyElement(); }
    T& operator[](int32 i) { return at(i); }
    T& lookup(const T& e) override
    {
        int32 i = index(e);
        return i >= 0 ? entries[i] : this->emptyElement();
    }
    bool contains(const T& e) const override { return index(e) >= 0; }
    int32 occurrences(const T& e) const override
    {
        int32 n = 0;
        for (int32 k = 0; k < count; ++k)
            if (entries[k] == e)
                ++n;
        return n;
    }
    TIterator<T>* newIterator() const override;

    // Index at which add inserts, and the first index holding e (-1: none).
    virtual int32 shouldGo(const T& e) const = 0;
    virtual int32 index(const T& e) const = 0;

    // Inserts e before index (0..count); grows a full array by the growth rule.
    bool doInsertAt(int32 i, const T& e)
    {
        if (i < 0 || i > count)
            return false;
        // A full array must grow before the shift, which writes to place count.
        if (count >= this->size_ && !grow())
            return false;
        // Runs from the end so that no element is overwritten before it is copied. With count 3
        // and i 1, place 2 goes to 3 and place 1 to 2.
        for (int32 k = count; k > i; --k)
            entries[k] = entries[k - 1];
        entries[i] = e;
        ++count;
        return true;
    }

    // newSize 0 empties the array and frees its places; otherwise the first
    // elements that fit are kept.
    bool resize(int32 newSize)
    {
        if (newSize < 0)
            return false;
        if (newSize == 0) {
            removeAll();
            delete[] entries;
            entries = nullptr;
            this->size_ = 0;
            return true;
        }
        // The old block is untouched until the new one exists, so a failed allocation leaves the
        // array as it was.
        T* places = new (std::nothrow) T[newSize];
        if (!places)
            return false;
        // Shrinking below count drops the tail: 8 elements resized to 5 keep the first 5.
        int32 keep = count < newSize ? count : newSize;
        for (int32 k = 0; k < keep; ++k)
            places[k] = entries[k];
        delete[] entries;
        entries = places;
        count = keep;
        this->size_ = newSize;
        return true;
    }

    int32 getDelta() const { return delta; }

protected:
    // Picks the next capacity from delta. Starting at 0, a delta of 10 gives 10, 20, 30, while -1
    // gives 10, 20, 40. Any other value refuses, so doInsertAt fails once the array is full.
    bool grow()
    {
        int32 capacity = this->size_;
        int32 newSize;
        if (delta > 0)
            newSize = capacity + delta;
        else if (delta == -1)
            newSize = capacity > 0 ? capacity * 2 : 10;
        else
            return false;
        return resize(newSize);
    }

    friend class TArrayIterator<T>;
    int32 delta;
    int32 count = 0;
    // Null exactly when size_ is 0.
    T* entries = nullptr;
};

// The array that appends at the end.
template <class T>
class TArray : public TArrayBase<T> {
public:
    explicit TArray(int32 initialSize = 0, int32 growth = 10) : TArrayBase<T>(initialSize, growth) {}
    TContainer<T>* newInstance() const override { return new TArray<T>(0, 10); }
    int32 shouldGo(const T&) const override { return this->count; }
    int32 index(const T& e) const override
    {
        for (int32 k = 0; k < this->count; ++k)
            if (this->entries[k] == e)
                return k;
        return -1;
    }
};

// Walks by position and reads the array's count afresh on every call, so elements added during a
// walk are visited too. It holds a bare pointer, so the array must outlive it.
template <class T>
class TArrayIterator : public TIterator<T> {
public:
    explicit TArrayIterator(const TArrayBase<T>* a) : array(const_cast<TArrayBase<T>*>(a)) {}
    // The lower bound matters as well: previous from place 0, or last on an empty array, leaves
    // position at -1.
    bool done() const override { return position < 0 || position >= array->count; }
    T& next() override
    {
        if (done())
            return array->emptyElement();
        return array->entries[position++];
    }
    T& previous() override
    {
        if (done())
            return array->emptyElement();
        return array->entries[position--];
    }
    T& current() const override { return done() ? array->emptyElement() : array->entries[position]; }
    void first() override { position = 0; }
    void last() override { position = array->count - 1; }

private:
    TArrayBase<T>* array;
    int32 position = 0;
};

template <class T>
TIterator<T>* TArrayBase<T>::newIterator() const
{
    return new TArrayIterator<T>(this);
}

} // namespace Ostrel
