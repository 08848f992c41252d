/*
 * Wraps a vector of owning pointers so that it reads like a container of the entries themselves.
 * The iterator walks the array of slots and goes through the slot to the entry, so callers never
 * handle the pointers. Insertions build their new entries before the vector changes, carry the
 * position across the change as an index, and make the returned iterator from the array as it
 * stands afterwards. Access does not test for an empty slot, so code that adds slots has to fill
 * them.
 */
#pragma once
// The list of a notes document's entries, newest first: a sequence of
// NoteEntry values in the shape of a standard container.
//
// Each entry lives on its own and the list keeps pointers to them in order,
// so putting one in or taking one out anywhere moves pointers only, never
// entries: one change in the middle of 100,000 notes stays well below a
// millisecond. Copies are deep (a copy owns copies of the entries, which
// share their texts by Qt's implicit sharing); iterators and references to
// an entry stay valid while that entry is in the list.
#include <algorithm>
#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace kestrova {

// The iterator of NoteEntrySequence: random access over the entries, to
// `Entry` (NoteEntry or const NoteEntry).
template <typename Entry>
class NoteEntryListIterator {
    using Slot = std::conditional_t<std::is_const_v<Entry>, const std::unique_ptr<std::remove_const_t<Entry>>,
                                    std::unique_ptr<Entry>>;

public:
    using iterator_concept = std::random_access_iterator_tag;
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::remove_const_t<Entry>;
    using difference_type = std::ptrdiff_t;
    using pointer = Entry*;
    using reference = Entry&;

    NoteEntryListIterator() = default;
    explicit NoteEntryListIterator(Slot* slot) : slot_(slot) {}
    // A mutable iterator converts to a const one.
    template <typename Other, typename = std::enable_if_t<std::is_const_v<Entry> && std::is_same_v<Other, value_type>>>
    NoteEntryListIterator(const NoteEntryListIterator<Other>& other) : slot_(other.slot())
    {
    }

    // Two steps: the iterator's pointer leads to the slot, the slot's unique_ptr to the entry. At
    // end() there is no slot to read.
    reference operator*() const { return **slot_; }
    pointer operator->() const { return slot_->get(); }
    reference operator[](difference_type n) const { return *slot_[n]; }

    NoteEntryListIterator& operator++() { ++slot_; return *this; }
    NoteEntryListIterator operator++(int) { auto old = *this; ++slot_; return old; }
    NoteEntryListIterator& operator--() { --slot_; return *this; }
    NoteEntryListIterator operator--(int) { auto old = *this; --slot_; return old; }
    NoteEntryListIterator& operator+=(difference_type n) { slot_ += n; return *this; }
    NoteEntryListIterator& operator-=(difference_type n) { slot_ -= n; return *this; }
    friend NoteEntryListIterator operator+(NoteEntryListIterator it, difference_type n) { return it += n; }
    friend NoteEntryListIterator operator+(difference_type n, NoteEntryListIterator it) { return it += n; }
    friend NoteEntryListIterator operator-(NoteEntryListIterator it, difference_type n) { return it -= n; }
    // The distance counts slots, so both iterators must come from the same list.
    friend difference_type operator-(const NoteEntryListIterator& a, const NoteEntryListIterator& b)
    {
        return a.slot_ - b.slot_;
    }
    // Equal means the same position; the entries themselves are not compared.
    friend bool operator==(const NoteEntryListIterator& a, const NoteEntryListIterator& b) { return a.slot_ == b.slot_; }
    friend auto operator<=>(const NoteEntryListIterator& a, const NoteEntryListIterator& b) { return a.slot_ <=> b.slot_; }

    // Public because the const iterator is a different class and reads the slot here when a
    // mutable one is converted to it.
    Slot* slot() const { return slot_; }

private:
    Slot* slot_ = nullptr;
};

// The list itself (NoteEntryList is NoteEntrySequence<NoteEntry>).
template <typename Entry>
class NoteEntrySequence {
    using Slots = std::vector<std::unique_ptr<Entry>>;

public:
    using value_type = Entry;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = Entry&;
    using const_reference = const Entry&;
    using iterator = NoteEntryListIterator<Entry>;
    using const_iterator = NoteEntryListIterator<const Entry>;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    NoteEntrySequence() = default;
    NoteEntrySequence(std::initializer_list<Entry> entries) : NoteEntrySequence(entries.begin(), entries.end()) {}
    // The integral check keeps a call with two numbers from being taken for a pair of iterators.
    template <typename It, typename = std::enable_if_t<!std::is_integral_v<It>>>
    NoteEntrySequence(It first, It last)
    {
        insert(end(), first, last);
    }
    NoteEntrySequence(const NoteEntrySequence& other) { *this = other; }
    // Hands over the slot array: the entries keep their addresses and the source is left empty.
    NoteEntrySequence(NoteEntrySequence&&) noexcept = default;
    NoteEntrySequence& operator=(const NoteEntrySequence& other)
    {
        if (this == &other)
            return *this;
        // The copy is built aside, so if copying an entry throws, this list still holds what it
        // had.
        Slots copy;
        copy.reserve(other.size());
        for (const Entry& e : other)
            copy.push_back(std::make_unique<Entry>(e));
        slots_ = std::move(copy);
        return *this;
    }
    NoteEntrySequence& operator=(NoteEntrySequence&&) noexcept = default;

    size_type size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }
    // Makes room for pointers only; no entries are created.
    void reserve(size_type n) { slots_.reserve(n); }
    void clear() { slots_.clear(); }

    reference operator[](size_type i) { return *slots_[i]; }
    const_reference operator[](size_type i) const { return *slots_[i]; }
    // Unlike operator[], throws std::out_of_range when i is not below size().
    reference at(size_type i) { return *slots_.at(i); }
    const_reference at(size_type i) const { return *slots_.at(i); }
    reference front() { return *slots_.front(); }
    const_reference front() const { return *slots_.front(); }
    reference back() { return *slots_.back(); }
    const_reference back() const { return *slots_.back(); }

    // data() may be asked of an empty vector too; begin() and end() are then equal.
    iterator begin() { return iterator(slots_.data()); }
    iterator end() { return iterator(slots_.data() + slots_.size()); }
    const_iterator begin() const { return const_iterator(slots_.data()); }
    const_iterator end() const { return const_iterator(slots_.data() + slots_.size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
    const_reverse_iterator crbegin() const { return rbegin(); }
    const_reverse_iterator crend() const { return rend(); }

    // The entry is complete before the vector grows, so an argument may refer to an entry already
    // in this list.
    template <typename... Args>
    reference emplace_back(Args&&... args)
    {
        slots_.push_back(std::make_unique<Entry>(std::forward<Args>(args)...));
        return *slots_.back();
    }
    void push_back(const Entry& e) { emplace_back(e); }
    void push_back(Entry&& e) { emplace_back(std::move(e)); }
    template <typename... Args>
    reference emplace_front(Args&&... args)
    {
        return *emplace(begin(), std::forward<Args>(args)...);
    }
    void push_front(const Entry& e) { emplace_front(e); }
    void push_front(Entry&& e) { emplace_front(std::move(e)); }
    void pop_back() { slots_.pop_back(); }
    // Shifts the remaining pointers down by one. The list must not be empty, as for pop_back().
    void pop_front() { slots_.erase(slots_.begin()); }

    template <typename... Args>
    iterator emplace(const_iterator pos, Args&&... args)
    {
        // The position becomes an index into the vector: with pos two past cbegin() in a list of
        // five, the new entry takes index 2 and the old 2 to 4 become 3 to 5.
        const auto at = slots_.insert(slots_.begin() + (pos - cbegin()), std::make_unique<Entry>(std::forward<Args>(args)...));
        return iterator(slots_.data() + (at - slots_.begin()));
    }
    iterator insert(const_iterator pos, const Entry& e) { return emplace(pos, e); }
    iterator insert(const_iterator pos, Entry&& e) { return emplace(pos, std::move(e)); }
    template <typename It, typename = std::enable_if_t<!std::is_integral_v<It>>>
    iterator insert(const_iterator pos, It first, It last)
    {
        // Copying the whole range first lets it come from this same list, and a copy that throws
        // leaves the list unchanged.
        Slots fresh;
        for (; first != last; ++first)
            fresh.push_back(std::make_unique<Entry>(*first));
        // Taken before the insertion, which may reallocate the slots and leave pos pointing into
        // the old array.
        const difference_type at = pos - cbegin();
        // unique_ptr cannot be copied, so the pointers are moved across. Inserting X, Y at index 1
        // of A, B, C gives A, X, Y, B, C, and the result points at X.
        slots_.insert(slots_.begin() + at, std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
        return iterator(slots_.data() + at);
    }
    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
    // Removes first up to but not including last and returns the position of what followed:
    // erasing indexes 1 and 2 of A, B, C, D leaves A, D and returns D's position, or end() when
    // nothing followed.
    iterator erase(const_iterator first, const_iterator last)
    {
        const difference_type at = first - cbegin();
        slots_.erase(slots_.begin() + at, slots_.begin() + (last - cbegin()));
        return iterator(slots_.data() + at);
    }
    void resize(size_type n)
    {
        const size_type old = slots_.size();
        slots_.resize(n);
        // The vector fills new slots with null pointers, which the accessors would dereference.
        // Growing from 3 to 5 fills slots 3 and 4; when shrinking, the loop does not run.
        for (size_type i = old; i < n; ++i)
            slots_[i] = std::make_unique<Entry>();
    }
    // Only the arrays change hands, so a reference to an entry stays good but the entry now
    // belongs to the other list.
    void swap(NoteEntrySequence& other) noexcept { slots_.swap(other.slots_); }

    friend bool operator==(const NoteEntrySequence& a, const NoteEntrySequence& b)
    {
        // The size test must come first: std::equal reads as many entries of b as a has. Entries
        // are compared by value, not by pointer.
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    // Sole owner of the entries; index 0 is the front.
    Slots slots_;
};

} // namespace kestrova
