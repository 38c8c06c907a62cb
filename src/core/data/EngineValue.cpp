/*
 * Converts a column value to a double, long, int, text or date by switching on its kind, which
 * decides the field of EngineValue that holds the value. Integer kinds go through OwnWidth and
 * decimals through DecimalValue, so the number and text conversions start from the same value.
 * Empty and Null convert successfully, to zero, empty text or the null date, so a true result does
 * not tell a null from a zero; the kind does. Text is never parsed into a number or a date.
 */
#include "core/data/EngineValue.h"

#include <cmath>
#include <cstdio>

namespace kestrel {

// %g drops trailing zeros and turns to an exponent for large values: 1234567 with 3 digits gives
// 1.23e+06.
std::string FormatGeneral(double value, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", digits, value);
    return buf;
}

namespace {

bool IsIntegerKind(ValueKind k) {
    return k == ValueKind::Int16 || k == ValueKind::Int32 || k == ValueKind::MachineInt ||
           k == ValueKind::UInt8 || k == ValueKind::UInt32;
}

// A low word of 12345 with scale 2 and the negative flag gives -123.45, as near as a double can
// hold it.
double DecimalValue(const EngineValue& v) {
    double r = static_cast<double>(v.decimalLow);
    if (v.decimalNegative)
        r = -r;
    return r / std::pow(10.0, v.decimalScale);
}

// The integer of the column's own width.
int64_t OwnWidth(const EngineValue& v) {
    // Each cast keeps only the column's bits and reads the sign anew: 65535 becomes -1 as Int16
    // but 255 as UInt8.
    switch (v.kind) {
        case ValueKind::Int16:
            return static_cast<int16_t>(v.integer);
        case ValueKind::Int32:
            return static_cast<int32_t>(v.integer);
        case ValueKind::UInt8:
            return static_cast<uint8_t>(v.integer);
        case ValueKind::UInt32:
            return static_cast<uint32_t>(v.integer);
        case ValueKind::Bool:
            return v.integer ? -1 : 0;
        case ValueKind::Real32:
        case ValueKind::Real64:
        case ValueKind::Date:
            // The cast cuts toward zero, so 2.9 gives 2, and a date loses its time of day.
            return static_cast<int64_t>(v.real);
        case ValueKind::Decimal:
            return static_cast<int64_t>(DecimalValue(v));
        default:
            return v.integer;
    }
}

}  // namespace

bool ConvertToDouble(const EngineValue& v, double& out) {
    switch (v.kind) {
        case ValueKind::Empty:
        case ValueKind::Null:
            out = 0;
            return true;
        case ValueKind::Real32:
        case ValueKind::Real64:
        case ValueKind::Date:
            out = v.real;
            return true;
        case ValueKind::Decimal:
            out = DecimalValue(v);
            return true;
        case ValueKind::Bool:
            out = v.integer ? -1 : 0;
            return true;
        case ValueKind::Text:
        case ValueKind::Bytes:
            return false;
        default:
            if (IsIntegerKind(v.kind)) {
                out = static_cast<double>(OwnWidth(v));
                return true;
            }
            return false;
    }
}

bool ConvertToLong(const EngineValue& v, long& out) {
    if (v.kind == ValueKind::Empty || v.kind == ValueKind::Null) {
        out = 0;
        return true;
    }
    if (v.kind == ValueKind::Text || v.kind == ValueKind::Bytes)
        return false;
    out = static_cast<long>(OwnWidth(v));
    return true;
}

bool ConvertToInt(const EngineValue& v, int& out) {
    long l = 0;
    if (!ConvertToLong(v, l))
        return false;
    // out is written only after the conversion to long succeeded, so a refused kind leaves it
    // alone.
    out = static_cast<int>(l);
    return true;
}

bool ConvertToText(const EngineValue& v, std::string& out, const std::string& dateFormat) {
    switch (v.kind) {
        case ValueKind::Empty:
        case ValueKind::Null:
            out.clear();
            return true;
        case ValueKind::Real32:
            out = FormatGeneral(v.real, 10);
            return true;
        case ValueKind::Real64:
            // Twenty digits are more than a double holds exactly in decimal, so 0.1 comes out as
            // 0.10000000000000000555.
            out = FormatGeneral(v.real, 20);
            return true;
        case ValueKind::Decimal:
            out = FormatGeneral(DecimalValue(v), 20);
            return true;
        case ValueKind::Bool:
            // Text shows a Bool as a letter, while the number conversions give -1 or 0.
            out.assign(1, v.integer ? 'T' : 'F');
            return true;
        case ValueKind::Date:
            out = DateTime::FromDays(v.real).Format(dateFormat);
            return true;
        case ValueKind::Text:
            out = v.text;
            return true;
        default:
            if (IsIntegerKind(v.kind)) {
                out = std::to_string(OwnWidth(v));
                return true;
            }
            out.clear();
            return false;
    }
}

bool ConvertToDate(const EngineValue& v, DateTime& out) {
    if (v.kind == ValueKind::Empty || v.kind == ValueKind::Null) {
        out = DateTime::Null();
        return true;
    }
    // A Real64 is refused even though it uses the same field as a day count.
    if (v.kind != ValueKind::Date)
        return false;
    out = DateTime::FromDays(v.real);
    return true;
}

}  // namespace kestrel
