#pragma once

#include <QString>
#include <functional>

class TPriField;
class TRecordSource;

// The sender (差出人) of a card's address side is the user, the same on
// every card: its fields do not read a record file but ask the program for
// the sender kept in its settings. The document core never reads the
// settings itself; the program lends it this lookup, and the command line
// tool lends none (sender fields print empty there).
namespace sender {
inline constexpr int kPostal = -80;
inline constexpr int kAddress1 = -81;
inline constexpr int kAddress2 = -82;
inline constexpr int kName = -83;
inline constexpr int kJointName = -84;
inline constexpr int kPhone = -85;
inline constexpr int kFirst = kPhone, kLast = kPostal;

inline bool IsSenderCategory(int category) {
    return category >= kFirst && category <= kLast;
}
} // namespace sender

// The sender's value of a sender category; empty for one the user has not
// set.
using TSenderLookup = std::function<QString(int category)>;

// The value a field shows for line 0 of record `record` of `source`: a
// sender field the lookup's value, any other field the record's value at
// its category number as column. No source, no lookup or a record outside
// the source give empty text.
QString FieldValue(const TPriField& field, const TRecordSource* source, int record,
                   const TSenderLookup& senderLookup);
