/*
 * Turns a view style's settings array into the annotation format table, a string matrix with one
 * row per settings entry, and reads that table back through AnnoFormatTable.
 * GetAnnotationFormatArray splits each entry 5 to 42 on semicolons by its form and copies the
 * items into the row's columns. For some forms it derives a number pattern from two numeric items
 * through GetDecimalsString. A failure while filling is rethrown with its error number kept and a
 * prefix from WhoseSettings saying whose settings failed.
 */
#include "annotation/format_table.h"

#include <vector>

#include "annotation/view_style.h"
#include "platform/vb_convert.h"
#include "platform/vb_text.h"

namespace fluvanet {

using com::ErrorCode;
using com::Raise;
using com::SafeArray;
using com::Variant;

namespace {

// How an entry becomes a row. A takes three items. B takes four items plus a pattern from items 3
// and 4. C takes six items as text. D takes the whole entry unsplit. E takes items 0 and 1 plus a
// pattern from items 1 and 2.
enum class Form { A, B, C, D, E };

// The settings entries 5 to 42, by form.
Form FormOf(int32_t entry) {
    // Any entry not listed here is form B, including numbers outside 5 to 42.
    switch (entry) {
    case 5: case 7: case 9: case 19: case 21: case 23: case 33: case 37: return Form::A;
    case 8: case 22: return Form::C;
    case 18: case 32: return Form::D;
    case 41: case 42: return Form::E;
    default: return Form::B;
    }
}

// Items beyond count are returned too. Fewer items raise SubscriptOutOfRange naming the entry
// number and its raw text, for example entry 7 holding "a;b" when 3 items are needed.
std::vector<std::string> ItemsAtLeast(const std::string& setting, std::size_t count, int32_t entry) {
    std::vector<std::string> items = vb::Split(setting, ";");
    vb::Count16(items.size());
    if (items.size() < count)
        Raise(ErrorCode::SubscriptOutOfRange, "setting " + std::to_string(entry) + " \"" + setting +
                                                  "\" has fewer than " + std::to_string(count) + " items");
    return items;
}

// Whose settings a failure was met in, for its message. Never raises: the failure it
// explains must reach the caller.
std::string WhoseSettings(const SafeArray& settings) {
    try {
        bool empty = true;
        // Stops at the first non-empty entry, so empty stays true only when every entry is empty.
        for (int32_t k = settings.LBound(); k <= settings.UBound() && empty; ++k)
            empty = vb::CStr(settings.Get(k)).empty();
        // What the active style's settings are when no point carries its name.
        if (empty)
            return "the view style settings are empty because the drawing holds no view style of the active name:";
        const std::string name = vb::CStr(settings.Get(kViewStyleNameSetting));
        // A name of two characters or fewer falls through to the nameless message below.
        if (vb::Len(name) > 2) return "the settings of view style \"" + ViewStyleNameOf(name) + "\" cannot be read:";
    } catch (const com::Error&) {
    }
    return "view style settings without a style name cannot be read:";
}

}  // namespace

AnnoFormatTable::AnnoFormatTable(const Variant& arAnnoFormat) {
    if (!arAnnoFormat.IsArray() || arAnnoFormat.Array().Dims() != 2)
        Raise(ErrorCode::TypeMismatch, "the annotation format table is a two-dimensional array");
    // Holds the address of the array inside the caller's Variant and reads it in place, so that
    // Variant must outlive this table.
    table_ = &arAnnoFormat.Array();
    // Only the upper bounds are compared, so a larger table passes.
    if (table_->UBound(1) < kFormatRows - 1 || table_->UBound(2) < kFormatColumns - 1)
        Raise(ErrorCode::SubscriptOutOfRange, "the annotation format table has fewer than 43 rows of 6 columns");
}

std::string AnnoFormatTable::Cell(int32_t row, int32_t column) const { return vb::CStr(table_->Get(row, column)); }

double AnnoFormatTable::FlagValue(int32_t row) const { return vb::Val(Cell(row, 0)); }

Variant ViewStyle::GetAnnotationFormatArray(const Variant& ArViewStyleSettings) {
    const SafeArray& settings = ArViewStyleSettings.Array();
    auto entry = [&](int32_t k) { return vb::CStr(settings.Get(k)); };
    // Rows that are not written below keep the new matrix's initial cells.
    SafeArray table = SafeArray::Matrix(com::VarType::String, kFormatRows, kFormatColumns);
    table.Put(format_row::kTextStyle, 0, Variant(entry(3)));
    table.Put(format_row::kTextHeight, 0, Variant(entry(4)));

    auto fill = [&](int32_t k) {
        std::string setting = entry(k);
        switch (FormOf(k)) {
        case Form::A: {
            auto items = ItemsAtLeast(setting, 3, k);
            for (int32_t c = 0; c < 3; ++c) table.Put(k, c, Variant(items[static_cast<std::size_t>(c)]));
            break;
        }
        case Form::B: {
            auto items = ItemsAtLeast(setting, 5, k);
            for (int32_t c = 0; c < 4; ++c) table.Put(k, c, Variant(items[static_cast<std::size_t>(c)]));
            // Column 4 is overwritten with the pattern; items 3 and 4 give, for example, "1" and
            // "2", which is 3 places, so "###0.000".
            table.Put(k, 4, Variant(GetDecimalsString(items[3], items[4])));
            break;
        }
        case Form::C: {
            // The slope keeps its number items as text: the slope text is built from them.
            auto items = ItemsAtLeast(setting, 6, k);
            for (int32_t c = 0; c < 6; ++c) table.Put(k, c, Variant(items[static_cast<std::size_t>(c)]));
            break;
        }
        // Form D never splits the entry, so it cannot raise for too few items.
        case Form::D: table.Put(k, 0, Variant(setting)); break;
        case Form::E: {
            auto items = ItemsAtLeast(setting, 3, k);
            table.Put(k, 0, Variant(items[0]));
            table.Put(k, 1, Variant(items[1]));
            table.Put(k, 2, Variant(GetDecimalsString(items[1], items[2])));
            break;
        }
        }
    };
    try {
        // The fill stops at the first entry that fails, so this order decides which entry a
        // message names when several are malformed.
        for (int32_t k = 5; k <= 36; ++k) fill(k);
        fill(41);
        for (int32_t k = 37; k <= 40; ++k) fill(k);
        fill(42);
    } catch (const com::Error& e) {
        // Keeps the error number and puts whose settings failed in front of the original
        // description.
        throw com::Error(e.Number(), WhoseSettings(settings) + " " + e.Description());
    }
    return Variant(std::move(table));
}

namespace {

// n = the two numbers' sum as a whole number (halves to even); Overflow outside 16 bits.
int16_t DecimalPlaces(const std::string& precision, const std::string& decimals) {
    return vb::CInt(vb::Val(precision) + vb::Val(decimals));
}

}  // namespace

std::string ViewStyle::GetDecimalsString(const std::string& PrecisionIndex, const std::string& DecimalsIndex) {
    int16_t n = DecimalPlaces(PrecisionIndex, DecimalsIndex);
    // For example, "2" and "1" give n = 3 and "###0.000", while a sum below 0 or above 5 gives an
    // empty pattern.
    if (n < 0 || n > 5) return "";
    return n == 0 ? "###0" : "###0." + std::string(static_cast<std::size_t>(n), '0');
}

std::string ViewStyle::GetPercentString(const std::string& PrecisionIndex, const std::string& DecimalsIndex) {
    int16_t n = DecimalPlaces(PrecisionIndex, DecimalsIndex);
    // The same pattern with "%" appended, limited to 0 to 3 places: "1" and "1" give "###0.00%",
    // and 4 gives "".
    if (n < 0 || n > 3) return "";
    return (n == 0 ? "###0" : "###0." + std::string(static_cast<std::size_t>(n), '0')) + "%";
}

}  // namespace fluvanet
