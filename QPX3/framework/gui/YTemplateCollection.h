// Ordered lists of distinct non-null pointers. Removal may delete on request;
// destroying a collection deletes nothing.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

// Holds raw pointers in insertion order and finds them by linear search, so removing an element
// moves every later index down by one. AddObject turns away null and duplicates, but the writable
// operator[] gives out the slot itself, and a caller that assigns through it must keep both rules.
// The two derived templates add lookups by tag and by resource name; they use each element without
// a null check and so depend on those rules.
template <typename T>
class YTemplateObjectCollection {
public:
    YTemplateObjectCollection() = default;
    YTemplateObjectCollection(const YTemplateObjectCollection&) = delete;
    YTemplateObjectCollection& operator=(const YTemplateObjectCollection&) = delete;
    // Virtual calls made here reach this class's own versions, so an override of RemoveObject or
    // RemoveAllObjects in a derived class does not run.
    virtual ~YTemplateObjectCollection() { RemoveAllObjects(false); }

    // No range check, unlike GetObjectByIndex: index must be below GetNumObjects().
    virtual T*& operator[](unsigned long index) { return mObjects[index]; }
    virtual T* const& operator[](unsigned long index) const { return mObjects[index]; }

    virtual bool AddObject(T* object)
    {
        if (!object || HasObject(object))
            return false;
        mObjects.push_back(object);
        return true;
    }

    virtual bool RemoveObject(T* object, bool destroy)
    {
        auto it = std::find(mObjects.begin(), mObjects.end(), object);
        if (!object || it == mObjects.end())
            return false;
        // The entry goes before the delete, so a destructor that looks into this collection no
        // longer finds its object.
        mObjects.erase(it);
        if (destroy)
            delete object;
        return true;
    }

    virtual void RemoveAllObjects(bool destroy)
    {
        // Works from the back, so nothing has to shift, and reads the list afresh each round
        // because a deleted object's destructor may change it.
        while (!mObjects.empty()) {
            T* last = mObjects.back();
            // If RemoveObject refuses, the entry is dropped directly; otherwise the loop would
            // never end. Checking the back again avoids dropping a different element.
            if (!RemoveObject(last, destroy) && !mObjects.empty() && mObjects.back() == last)
                mObjects.pop_back();
        }
    }

    virtual bool HasObject(const T* object) const
    {
        return object && std::find(mObjects.begin(), mObjects.end(), object) != mObjects.end();
    }

    virtual long GetNumObjects() const { return static_cast<long>(mObjects.size()); }

    virtual long GetObjectIndex(const T* object) const
    {
        if (!object)
            return -1;
        auto it = std::find(mObjects.begin(), mObjects.end(), object);
        return it == mObjects.end() ? -1 : static_cast<long>(it - mObjects.begin());
    }

    virtual T* GetObjectByIndex(long index) const
    {
        if (index < 0 || index >= GetNumObjects())
            return nullptr;
        return mObjects[static_cast<size_t>(index)];
    }

private:
    std::vector<T*> mObjects;
};

template <typename T>
class YTemplatePaneCollection : public YTemplateObjectCollection<T> {
public:
    // The first element at start or later with the tag; pass the index after a
    // match to walk every element with one tag.
    virtual T* GetObjectByTag(long tag, long start) const
    {
        if (start < 0)
            return nullptr;
        // With tags 5, 7, 5, a search for 5 finds index 0 from start 0 and index 2 from start 1;
        // from start 3 it gives null.
        for (long i = start; i < this->GetNumObjects(); ++i) {
            T* object = this->GetObjectByIndex(i);
            if (object->GetTag() == tag)
                return object;
        }
        return nullptr;
    }
};

template <typename T>
class YTemplateBitmapCollection : public YTemplateObjectCollection<T> {
public:
    virtual T* GetObjectByName(const char* name) const
    {
        if (!name)
            return nullptr;
        for (long i = 0; i < this->GetNumObjects(); ++i) {
            T* object = this->GetObjectByIndex(i);
            const char* own = object->GetResourceName();
            // Elements without a name are skipped. The match is exact and case-sensitive, and the
            // first one wins.
            if (own && std::strcmp(own, name) == 0)
                return object;
        }
        return nullptr;
    }
};
