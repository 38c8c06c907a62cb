#pragma once
// A column value as the engine hands it over, and the conversions of the access layer's
// read operations (double, long, int, text, date) from each kind of value.
#include <cstdint>
#include <string>

#include "core/data/DateTime.h"

namespace kestrel {

// Kind codes of the engine's variant type.
enum class ValueKind : int {
    Empty = 0,
    Null = 1,
    Int16 = 2,
    Int32 = 3,
    Real32 = 4,
    Real64 = 5,
    Date = 7,
    Text = 8,
    Bool = 11,
    Decimal = 14,
    UInt8 = 17,
    UInt32 = 19,
    MachineInt = 22,
    Bytes = 8209  // raw bytes: no text conversion
};

struct EngineValue {
    ValueKind kind = ValueKind::Empty;
    int64_t integer = 0;  // Int16, Int32, UInt8, UInt32, MachineInt, Bool (-1/0)
    double real = 0;      // Real32, Real64, Date (day count)
    std::string text;     // Text, Bytes
    // Decimal: 96-bit magnitude (only the low 32 bits are read), scale and sign.
    uint32_t decimalLow = 0, decimalMid = 0, decimalHigh = 0;
    uint8_t decimalScale = 0;
    bool decimalNegative = false;

    static EngineValue Empty() { return {}; }
    static EngineValue Null() { return {ValueKind::Null}; }
    static EngineValue OfInt16(int16_t v) { return {ValueKind::Int16, v}; }
    static EngineValue OfInt32(int32_t v) { return {ValueKind::Int32, v}; }
    static EngineValue OfReal64(double v) { return {ValueKind::Real64, 0, v}; }
    static EngineValue OfBool(bool v) { return {ValueKind::Bool, v ? -1 : 0}; }
    static EngineValue OfDate(const DateTime& d) { return {ValueKind::Date, 0, d.ToDays()}; }
    static EngineValue OfText(std::string v) { return {ValueKind::Text, 0, 0, std::move(v)}; }
};

// The conversion table of the read operations. Each returns false where the kind has no
// conversion to the asked type; the output is then left unchanged (text: set empty).
bool ConvertToDouble(const EngineValue& v, double& out);
bool ConvertToLong(const EngineValue& v, long& out);
bool ConvertToInt(const EngineValue& v, int& out);
bool ConvertToText(const EngineValue& v, std::string& out, const std::string& dateFormat = "");
bool ConvertToDate(const EngineValue& v, DateTime& out);

// C runtime general conversion with the given number of significant digits ("%.*g").
std::string FormatGeneral(double value, int significantDigits);

}  // namespace kestrel
