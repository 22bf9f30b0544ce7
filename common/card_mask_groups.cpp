// Digit groups written for people: a PAN in groups of 4-4-4-4, 4-4-4-4-3,
// 4-6-5 or 4-6-4 joined by one separator, and longer runs of groups of four
// (an NF-e access key printed in eleven of them) that are one number, no PAN.
#include <cstddef>

#include "common/card_issuers.h"
#include "common/card_mask_scan.h"

namespace cardmask {
namespace {

// Enough groups to tell a PAN from a longer number: 4-4-4-4-3 and one more.
constexpr size_t groupsRead = 6;
// A run read no further: longer than any group of a PAN.
constexpr size_t longGroup = 7;

struct Groups {
    size_t start[groupsRead];
    size_t length[groupsRead];
    size_t count;
    size_t digits;  // in all groups read
    size_t joint;   // bytes between two groups
};

constexpr size_t groupShapes[][6] = {
    {5, 4, 4, 4, 4, 3},  // count, then each group's digits: 19
    {4, 4, 4, 4, 4},     // 16
    {3, 4, 6, 5},        // 15
    {3, 4, 6, 4},        // 14
};

// The joint after the 4-digit group at p: its length, 0 when there is none,
// or notYet's stand-in when undecided.
constexpr size_t jointUndecided = 3;

size_t jointAfter(const Scan& scan, size_t p) {
    const int c = ahead(scan, p);
    if (c == notYet) return jointUndecided;
    if (!isGroupJoint(c)) return 0;
    if (c != ' ') return 1;
    const int second = ahead(scan, p + 1);
    if (second == notYet) return jointUndecided;
    return second == ' ' ? 2 : 1;
}

// Reads the groups from the 4-digit group at p joined like its first joint;
// false when undecided.
bool readGroups(const Scan& scan, size_t p, Groups& groups) {
    const size_t joint = jointAfter(scan, p + 4);
    if (joint == jointUndecided) return false;
    groups = {{p}, {4}, 1, 4, joint};
    size_t at = p + 4;
    while (groups.count < groupsRead && groups.digits <= cardNumberMaxDigits) {
        bool joined = true;
        for (size_t i = 0; i <= joint && joined; ++i) {
            const int c = ahead(scan, at + i);
            if (c == notYet) return false;
            joined = i < joint ? c == scan.data[p + 4 + i] : isDigit(c);
        }
        if (!joined) break;
        size_t length = 1;
        for (; length < longGroup; ++length) {
            const int c = ahead(scan, at + joint + length);
            if (c == notYet) return false;
            if (!isDigit(c)) break;
        }
        // A longer run after the joint is a number of its own, no group.
        if (length == longGroup) break;
        groups.start[groups.count] = at + joint;
        groups.length[groups.count++] = length;
        groups.digits += length;
        at += joint + length;
    }
    return true;
}

bool fitsShape(const Groups& groups, const size_t* shape) {
    if (groups.count < shape[0]) return false;
    for (size_t g = 0; g < shape[0]; ++g)
        if (groups.length[g] != shape[g + 1]) return false;
    return true;
}

// Whether the group at p follows a 4-digit group (or one masked) and the
// joint (joint bytes from at) of its own run: the rest of a longer run of
// groups, or of a masked PAN.
bool followsGroup(const Scan& scan, size_t p, size_t at, size_t joint) {
    for (size_t i = 1; i <= joint; ++i)
        if (behind(scan, p, i) != static_cast<unsigned char>(scan.data[at + joint - i]))
            return false;
    for (size_t i = 1; i <= 4; ++i)
        if (!isNumberChar(behind(scan, p, joint + i))) return false;
    return !isNumberChar(behind(scan, p, joint + 5));
}

// Five groups of four and more are one number longer than any PAN (an NF-e
// access key), not a PAN and its neighbours. A shorter group after a PAN
// ("4111 1111 1111 1111 12/29") is a neighbour.
bool isLongerNumber(const Groups& groups) {
    if (groups.count < 5) return false;
    for (size_t g = 0; g < 5; ++g)
        if (groups.length[g] != 4) return false;
    return true;
}

Step maskShape(Scan& scan, const Groups& groups, const size_t* shape, size_t count,
               CardMaskCounts& counts) {
    for (size_t g = 0, index = 0; g < shape[0]; ++g)
        for (size_t i = 0; i < groups.length[g]; ++i, ++index)
            if (masksDigit(index, count)) scan.data[groups.start[g] + i] = '*';
    ++counts.numbers;
    return {Outcome::masked, groups.start[shape[0] - 1] + groups.length[shape[0] - 1]};
}

}  // namespace

bool isGroupJoint(int c) {
    return c == ' ' || c == '-' || c == '.' || c == '\t';
}

// A grouped PAN from the 4-digit group at p; the longest shape that holds wins.
Step groupedNumber(Scan& scan, size_t p, CardMaskCounts& counts) {
    Groups groups;
    if (!readGroups(scan, p, groups)) return {Outcome::held, p};
    // Each group of a longer number is refused in turn: a group after it may
    // still begin a PAN once a shorter group ends the run of fours.
    if (isLongerNumber(groups) || followsGroup(scan, p, p + 4, groups.joint))
        return {Outcome::none, p + 4};
    for (const auto& shape : groupShapes) {
        if (!fitsShape(groups, shape)) continue;
        char digits[cardNumberMaxDigits];
        size_t count = 0;
        for (size_t g = 0; g < shape[0]; ++g)
            for (size_t i = 0; i < groups.length[g]; ++i)
                digits[count++] = scan.data[groups.start[g] + i];
        if (!isIssuedCardNumber(digits, count)) continue;
        const size_t end = groups.start[shape[0] - 1] + groups.length[shape[0] - 1];
        const Outcome edge = rightEdge(scan, end);
        if (edge == Outcome::held) return {Outcome::held, p};
        if (edge == Outcome::none) continue;
        return maskShape(scan, groups, shape, count, counts);
    }
    return {Outcome::none, p + 4};
}

}  // namespace cardmask
