#pragma once
// The choices a stock form reopens with: the mode, partner, purchaser or seller and approver of
// the last line the user posted in that direction, kept in setup.ini per user in a section of
// its own ("[StockIn 张三]", "[StockOut 张三]"). Names are written so that any text survives the
// file's line format: "%", "[", "]", "=", ";", "#", control characters, blanks at either end and
// Latin capitals (section names match without case) are written as %XX.
#include <string>

#include "core/stock/StockLedger.h"

namespace kestrel {

struct RememberedChoices {
    std::string mode, partner, person1, approver;
};

RememberedChoices ReadRememberedChoices(const std::string& configPath, StockDirection direction,
                                        const std::string& user);
// Writes the values that changed. False when the file cannot be written.
bool WriteRememberedChoices(const std::string& configPath, StockDirection direction,
                            const std::string& user, const RememberedChoices& choices);

// The %XX form of a text and back (exposed for the tests).
std::string EscapeIniText(const std::string& text);
std::string UnescapeIniText(const std::string& text);

}  // namespace kestrel
