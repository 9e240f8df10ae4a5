// The singly linked list of the SDK and its iterator.
#pragma once

#include "sdk/base/containers/tcontainer.h"

namespace Ostrel {

template <class T>
class TLinkedListIterator;

// A chain with a pointer to each end, which makes append and removeFirst constant in time. Links
// point forward only, so anything that needs a predecessor walks from head. head and tail are both
// null when the list is empty, and size_ counts the links.
template <class T>
class TLinkedList : public TContainer<T> {
public:
    struct Link {
        explicit Link(const T& e) : element(e) {}
        Link* next = nullptr;
        T element;
    };

    TLinkedList() = default;
    ~TLinkedList() override { removeAll(); }
    TLinkedList(const TLinkedList&) = delete;
    TLinkedList& operator=(const TLinkedList&) = delete;

    TContainer<T>* newInstance() const override { return new TLinkedList<T>(); }
    bool add(const T& e) override { return append(e); }
    bool append(const T& e)
    {
        Link* link = new Link(e);
        if (tail)
            tail->next = link;
        else
            head = link;
        tail = link;
        ++this->size_;
        return true;
    }
    // Unlinks the first or last element and answers it (the empty element for
    // an empty list).
    T removeFirst()
    {
        if (!head)
            return this->empty;
        return unlink(head, nullptr);
    }
    T removeLast()
    {
        if (!tail)
            return this->empty;
        // Finding the new tail takes a walk over the whole list, unlike removeFirst.
        return unlink(tail, before(tail));
    }
    bool removeAt(int32 index) override
    {
        if (index < 0 || index >= this->size_)
            return false;
        // prev trails one link behind, since unlink needs the predecessor; it stays null for index
        // 0, which tells unlink to move head.
        Link* prev = nullptr;
        Link* link = head;
        for (int32 i = 0; i < index; ++i) {
            prev = link;
            link = link->next;
        }
        unlink(link, prev);
        return true;
    }
    bool remove(const T& e) override
    {
        Link* prev = nullptr;
        for (Link* link = head; link; prev = link, link = link->next) {
            if (link->element == e) {
                // Returns at once, because the loop step would read the link just destroyed. Only
                // the first equal element goes.
                unlink(link, prev);
                return true;
            }
        }
        return false;
    }
    // Removes the iterator's current element; an iterator of this list then
    // stands on the element that followed it.
    bool remove(const TIterator<T>& it) override
    {
        // An iterator of this very list names the exact link, so the right one of several equal
        // elements is removed. Other iterators offer only their value, handled below.
        auto* own = dynamic_cast<const TLinkedListIterator<T>*>(&it);
        if (own && own->list == this) {
            Link* link = own->link;
            if (!link)
                return false;
            // Must come before unlink, which destroys the link. The iterator is passed as const,
            // which is why its link member is mutable. After the last element is removed it holds
            // null and is done.
            own->link = link->next;
            unlink(link, before(link));
            return true;
        }
        // A copy, so the value does not depend on the iterator's element while the search and
        // removal run.
        const T e = it.current();
        return remove(e);
    }
    void removeAll() override
    {
        Link* link = head;
        // The list is made empty before any link is destroyed, so an element's destructor that
        // reaches back to it finds a consistent, empty list.
        head = tail = nullptr;
        this->size_ = 0;
        while (link) {
            // Read before the delete, after which link can't be followed.
            Link* next = link->next;
            delete link;
            link = next;
        }
    }
    T& at(int32 index) override
    {
        if (index < 0 || index >= this->size_)
            return this->emptyElement();
        Link* link = head;
        for (int32 i = 0; i < index; ++i)
            link = link->next;
        return link->element;
    }
    T& lookup(const T& e) override
    {
        for (Link* link = head; link; link = link->next)
            if (link->element == e)
                return link->element;
        return this->emptyElement();
    }
    bool contains(const T& e) const override { return occurrences(e) > 0; }
    int32 occurrences(const T& e) const override
    {
        int32 n = 0;
        for (Link* link = head; link; link = link->next)
            if (link->element == e)
                ++n;
        return n;
    }
    TIterator<T>* newIterator() const override { return new TLinkedListIterator<T>(this); }

private:
    friend class TLinkedListIterator<T>;

    // Answers the link ahead of target, or null when target is head. target must be in this list,
    // as the walk does not report a miss.
    Link* before(const Link* target) const
    {
        Link* prev = nullptr;
        for (Link* link = head; link && link != target; link = link->next)
            prev = link;
        return prev;
    }
    // Takes the link out of the chain and answers its element; the link (and
    // so its own copy of the element) is destroyed.
    T unlink(Link* link, Link* prev)
    {
        // A null prev means link is the head. For a list of one, head becomes null here and tail
        // becomes prev, also null.
        if (prev)
            prev->next = link->next;
        else
            head = link->next;
        if (tail == link)
            tail = prev;
        --this->size_;
        // Copied out before the delete so that the element can be answered by value.
        T e = link->element;
        delete link;
        return e;
    }

    Link* head = nullptr;
    Link* tail = nullptr;
};

// Stands on a link, with null meaning done; first or last brings it back from there. The list must
// outlive it.
template <class T>
class TLinkedListIterator : public TIterator<T> {
public:
    // list is declared before link and so is initialised first, which lets the second initialiser
    // read list->head.
    explicit TLinkedListIterator(const TLinkedList<T>* l)
        : list(const_cast<TLinkedList<T>*>(l)), link(list->head)
    {
    }
    bool done() const override { return link == nullptr; }
    T& next() override
    {
        if (!link)
            return list->emptyElement();
        // The reference stays good after the step, since links don't move; it ends when that link
        // is removed.
        T& e = link->element;
        link = link->next;
        return e;
    }
    // Moves to the link before the current one, found from the head.
    T& previous() override
    {
        if (!link)
            return list->emptyElement();
        T& e = link->element;
        // Stepping back from the head gives null, so a backward walk ends as done. Each step
        // searches from the head, which makes a full backward walk quadratic in time.
        link = list->before(link);
        return e;
    }
    T& current() const override { return link ? link->element : list->emptyElement(); }
    void first() override { link = list->head; }
    void last() override { link = list->tail; }

private:
    friend class TLinkedList<T>;
    TLinkedList<T>* list;
    mutable typename TLinkedList<T>::Link* link;
};

} // namespace Ostrel
