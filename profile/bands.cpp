/*
 * Draws the data bands under a profile into a block definition. Horizontal bands write one text
 * per pipe, or per run of equal pipes. Vertical bands write start and end values at the pipe ends.
 * Distance bands write values at given distances along the part. Each drawing method checks the
 * band number and heights, reads its settings items before drawing, and lays its label, ticks and
 * texts against the band's top left corner. Unless it is an unlabelled distance band, it then
 * closes the band with its bottom line. The reference point vector is shared: closing a band sets
 * its y to the band's bottom and returns it, so the next band starts there.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "annotation/view_style.h"
#include "core/finite_reals.h"
#include "core/general.h"
#include "core/reference_lists.h"
#include "platform/vb_convert.h"
#include "platform/vb_text.h"
#include "profile/parts_data.h"
#include "profile/profile.h"
#include "profile/profile_drawing.h"

namespace fluvanet {

using com::ErrorCode;
using com::Raise;
using com::Variant;

namespace {

// Band numbers are style entries. 10 to 13 are horizontal, 14 to 17 vertical, and 18 and 19 are
// distance bands only. DrawDistanceDataBand also takes 14 to 17 for their values at regular
// stations.
constexpr int16_t kSizeBand = 10;
constexpr int16_t kSlopeBand = 11;
constexpr int16_t kLengthBand = 12;
constexpr int16_t kMaterialBand = 13;
constexpr int16_t kGroundBand = 14;
constexpr int16_t kLastVerticalBand = 17;
constexpr int16_t kStationsBand = 18;
constexpr int16_t kCoordinatesBand = 19;

// Items per group in band data: a size band has four items per pipe, and a coordinates band has
// three per point (distance, E, N).
constexpr int32_t kSectionItems = 4;
constexpr int32_t kCoordinateItems = 3;
// GetDataTextShift gives this when a distance lies exactly on a node and that is not allowed; such
// an item is skipped.
constexpr double kOnNodeStation = 999;
// Reading upwards, as written.
constexpr double kUpright = 282.74333886 / 180;
// Horizontal band texts that start with this three-character code are written without it.
constexpr std::string_view kDiameterCode = "%%c";

// Raises InvalidProcedureCall when band lies outside first..last, both ends included.
void RequireBand(int16_t band, int16_t first, int16_t last, std::string_view kind) {
    if (band < first || band > last)
        Raise(ErrorCode::InvalidProcedureCall, "band " + std::to_string(band) + " is no " + std::string(kind));
}

// A band settings item as a whole 16-bit number, and that number as the text the number
// patterns take.
int16_t WholeItem(const std::string& settings, int32_t item) { return vb::CInt(vb::Val(ListItem(settings, item))); }
// Goes through WholeItem, so a fractional item is written as the whole number CInt gives, not as
// typed.
std::string WholeItemText(const std::string& settings, int32_t item) {
    return vb::CStr(static_cast<int32_t>(WholeItem(settings, item)));
}

// Band data as items 1..n (items[i - 1] is item i), in whole groups.
struct BandItems {
    // upper is the count of items kept after grouping. Loops step from 1 to upper by the group
    // size, so item i + group - 1 is the last of a group.
    BandItems(const std::string& list, int32_t group)
        : items(GroupedItems(list, group)), upper(vb::Count16(items.size())) {}
    // 1-based and without a bounds check: callers keep 1 <= i <= upper.
    const std::string& operator[](int32_t i) const { return items[static_cast<std::size_t>(i - 1)]; }
    std::vector<std::string> items;
    int32_t upper;
};

// A value rounded to the precision and written with the band's pattern.
struct NumberText {
    int16_t precision = 0;
    std::string pattern;
    // Rounds to precision decimals first, then applies the pattern to the rounded value.
    std::string operator()(const std::string& item) const {
        return vb::Format(vb::Round(vb::Val(item), precision), pattern);
    }
};

// What every band kind shares: its top left at the band reference point, its label in the
// band label column and its bottom line.
struct Band {
    // point is the caller's reference point itself, which Close changes in place.
    acad::AcadBlock& block;
    std::vector<double>& point;
    // top is read once from point at construction. h is the labels text height and labelsPart the
    // label column length.
    ProfilePoint top;
    double h;
    double labelsPart;

    // The label is settings item 1. Its x is one h inside the column's left edge, which lies 10h
    // plus the column length left of top.x. Its y is top.y - height/2 - h/2, which centres it on
    // the band.
    void Label(const std::string& settings, double height) const {
        AddProfileText(block, ListItem(settings, 1), top.x - 10 * h - labelsPart + h, top.y - height / 2 - h / 2, h,
                       kAlignLeft, 0, profile_layer::kLabel);
    }
    // The bottom line, then the point lowered to the next band's top.
    std::vector<double> Close(double height, double partLength, bool lastBand) const {
        // The line runs from the column's left edge to 10h past the part's end; the last band's
        // line goes on the frame layer. Setting point[1] writes through to the caller's vector,
        // and the returned copy carries the same y.
        const double y = top.y - height;
        AddProfileLine(block, top.x - 10 * h - labelsPart, y, top.x + partLength + 10 * h, y,
                       lastBand ? profile_layer::kFrame : profile_layer::kDimension);
        point[1] = y;
        return point;
    }
    // Data texts hang 1.25t below the band top, rotated by kUpright and aligned middle-right at x.
    void Upright(const std::string& text, double x, double t) const {
        AddProfileText(block, text, x, top.y - 1.25 * t, t, kAlignMiddleRight, kUpright, profile_layer::kData);
    }
    // The layers of the band's data, ticks and, when it has them, label and bottom line.
    void RequireLayers(bool labelled, bool lastBand) const {
        namespace pl = profile_layer;
        // The bottom line's layer follows lastBand, as in Close.
        if (labelled)
            RequireProfileLayers(block, {pl::kLabel, pl::kData, pl::kDimension, lastBand ? pl::kFrame : pl::kDimension});
        else
            RequireProfileLayers(block, {pl::kData, pl::kDimension});
    }
};

}  // namespace

// Draws one of bands 10 to 13, writing each pipe's text centred over its length from
// LengthDataString. It returns the reference point lowered to the band's bottom.
std::vector<double> Profile::DrawHorizontalBand(acad::AcadBlock& BlockDef, std::vector<double>& BandRefPoint,
                                                const std::string& BandSettingsString,
                                                const std::string& LengthDataString, const std::string& BandDataString,
                                                const std::string& /*TextStyle*/, const double& LabelsTextHeight,
                                                const double& DataTextHeight, const double& BandLabelsPartLength,
                                                const int16_t& BandIndex, const int16_t& IsLastBandIndicator) {
    RequireBand(BandIndex, kSizeBand, kMaterialBand, "horizontal band");
    RequireFinite("a text height or the band label column", {LabelsTextHeight, DataTextHeight, BandLabelsPartLength});
    const Band band{BlockDef, BandRefPoint, ReadProfilePoint(BandRefPoint), LabelsTextHeight, BandLabelsPartLength};
    const double t = DataTextHeight;
    // Three label heights tall: h = 2 gives a band 6 high.
    const double height = 3 * band.h;
    const std::string& settings = BandSettingsString;
    // A size band reads four items per pipe; the others read one.
    const int32_t step = BandIndex == kSizeBand ? kSectionItems : 1;
    const BandItems data(BandDataString, step);

    // Every settings item the band reads, before anything is drawn.
    ListItem(settings, 1);
    // Item 2 turns arrows on. Item 3 merges runs of equal texts, except in the length band, where
    // item 3 is the precision.
    const bool arrows = WholeItem(settings, 2) == 1;
    const bool merge = BandIndex != kLengthBand && WholeItem(settings, 3) == 1;
    std::string slopePrecision, slopeDecimals, slopeFormat;
    NumberText length;
    // Slope texts take items 4 to 6 as whole-number texts. Length texts round to item 3 decimals,
    // with a pattern built from items 3 and 4.
    if (BandIndex == kSlopeBand) {
        slopePrecision = WholeItemText(settings, 4);
        slopeDecimals = WholeItemText(settings, 5);
        slopeFormat = WholeItemText(settings, 6);
    } else if (BandIndex == kLengthBand) {
        length = {WholeItem(settings, 3),
                  viewStyle_->GetDecimalsString(WholeItemText(settings, 3), WholeItemText(settings, 4))};
    }
    auto groupText = [&](int32_t i) -> std::string {
        switch (BandIndex) {
        case kSizeBand:
            // The four items of a pipe, converted as integer, double, double and integer.
            return GetSectionSizeStringForProfile(vb::CInt(Variant(data[i])), vb::CDbl(Variant(data[i + 1])),
                                                  vb::CDbl(Variant(data[i + 2])), vb::CInt(Variant(data[i + 3])));
        case kSlopeBand:
            // An unknown slope format gives Empty: the empty text.
            return vb::CStr(general_->BuildSlopeString(vb::Val(data[i]), slopePrecision, slopeDecimals, slopeFormat));
        case kLengthBand:
            return length(data[i]);
        default:
            return data[i];
        }
    };

    band.RequireLayers(true, IsLastBandIndicator == 0);
    band.Label(settings, height);
    AddBandSeparator(BlockDef, band.top.x, band.top.y, height);
    double runStart = 0, runWidth = 0;
    for (int32_t i = 1; i <= data.upper; i += step) {
        std::string text = groupText(i);
        // Adds this pipe's length. In a size band, group i is pipe (i - 1) / 4 + 1, so i = 5 reads
        // length item 2.
        runWidth += vb::Val(ListItem(LengthDataString, BandIndex == kSizeBand ? (i - 1) / kSectionItems + 1 : i));
        // With merging on, a pipe whose next group has the same text only widens the run, and
        // drawing waits for the run's last pipe. Lengths 10;20;30 with texts A, A, B give A
        // centred at 15 over 0..30, and B at 45 over 30..60.
        if (merge && data.upper >= i + step && groupText(i + step) == text) continue;

        // Mid from 4 drops the code's three characters.
        if (text.starts_with(kDiameterCode)) text = vb::Mid(text, 4);
        const double x1 = band.top.x + runStart, x2 = x1 + runWidth;
        auto written = AddProfileText(BlockDef, text, x1 + runWidth / 2, band.top.y - height / 2 - t / 2, t,
                                      kAlignCenter, 0, profile_layer::kData);
        // Each run ends with a full-height separator; the band's first separator was drawn before
        // the loop.
        AddBandSeparator(BlockDef, x2, band.top.y, height);
        // AddBandArrow sizes the arrows around the text just written.
        if (arrows) AddBandArrow(BlockDef, x1, x2, band.top.y, height, *written);
        runStart += runWidth;
        runWidth = 0;
    }
    // runStart is now the sum of the lengths read, used as the length of the bottom line.
    return band.Close(height, runStart, IsLastBandIndicator == 0);
}

// Draws one of bands 14 to 17: a value at each pipe end. The band is as tall as the last value's
// text plus 2t.
std::vector<double> Profile::DrawVerticalBand(acad::AcadDocument& AcadActiveDocument, acad::AcadBlock& BlockDef,
                                              std::vector<double>& BandRefPoint, const std::string& BandSettingsString,
                                              const std::string& LengthDataString, const std::string& BandDataString,
                                              const std::string& TextStyle, const double& LabelsTextHeight,
                                              const double& DataTextHeight, const double& BandLabelsPartLength,
                                              const int16_t& BandIndex, const Variant& IsLastBandIndicator) {
    RequireBand(BandIndex, kGroundBand, kLastVerticalBand, "vertical band");
    RequireFinite("a text height or the band label column", {LabelsTextHeight, DataTextHeight, BandLabelsPartLength});
    const Band band{BlockDef, BandRefPoint, ReadProfilePoint(BandRefPoint), LabelsTextHeight, BandLabelsPartLength};
    const double t = DataTextHeight;
    const std::string& settings = BandSettingsString;
    const bool lastBand = vb::CLng(IsLastBandIndicator) == 0;
    // The ground band has one value per pipe; the others have a start and an end value per pipe.
    const int32_t step = BandIndex == kGroundBand ? 1 : 2;
    const BandItems data(BandDataString, step);
    const int32_t lengthUpper = vb::Count16(refs::LeadingItems(LengthDataString).size());

    ListItem(settings, 1);
    // Rounds to item 2 decimals, with a pattern built from items 2 and 3.
    const NumberText number{WholeItem(settings, 2),
                            viewStyle_->GetDecimalsString(WholeItemText(settings, 2), WholeItemText(settings, 3))};
    // An empty list has no last item: Subscript out of range, before anything is drawn.
    const double height =
        2 * t + GetTextLengthOnDrawing(AcadActiveDocument, number(ListItem(BandDataString, data.upper)), TextStyle, t);

    band.RequireLayers(true, lastBand);
    band.Label(settings, height);
    double s = 0;
    for (int32_t i = 1; i <= data.upper; i += step) {
        const std::string a = number(data[i]);
        // previous defaults to a, so in a ground band the start never differs.
        std::string b, previous = a;
        if (BandIndex != kGroundBand) {
            // Item i is the pipe's start value, i + 1 its end value; a value shared with the
            // next pipe is written once, by that pipe.
            b = number(data[i + 1]);
            // previous is the end value of the pipe before.
            if (i >= 2) previous = number(data[i - 1]);
            const std::string next = data.upper < i + 2 ? std::string() : number(data[i + 2]);
            if (next == b) b.clear();
        }
        // k is the pipe number. With step 2, i = 3 gives k = 2; with step 1, k = i.
        const int32_t k = (i + step - 1) / step;
        // A pipe with no length item counts as length 0, so the next texts stay at the same place.
        const double l = k <= lengthUpper ? vb::Val(ListItem(LengthDataString, k)) : 0;

        // Where the previous pipe's end differs from this start, a full-height tick separates them
        // and the start moves t to the right. Otherwise the tick is a short one, 0.75t long.
        const bool differs = previous != a;
        band.Upright(a, band.top.x + s + (differs ? t : 0), t);
        AddBandTick(BlockDef, band.top.x + s, band.top.y, differs ? height : 0.75 * t);
        if (!b.empty()) {
            // The very last end value gets its own short tick at the pipe's end. An inner one sits
            // t left of the next pipe's start point, where that pipe draws the full tick.
            if (i + 1 == data.upper) {
                band.Upright(b, band.top.x + s + l, t);
                AddBandTick(BlockDef, band.top.x + s + l, band.top.y, 0.75 * t);
            } else {
                band.Upright(b, band.top.x + s + l - t, t);
            }
        }
        s += l;
    }
    return band.Close(height, s, lastBand);
}

// Writes values at distances along the part: one distance and value per pair, or a distance, E and
// N per triple in the coordinates band. With DrawBandLabel 1 it labels and closes the band and
// returns the lowered point. Otherwise it draws only texts and ticks and returns Empty.
Variant Profile::DrawDistanceDataBand(acad::AcadDocument& AcadActiveDocument, acad::AcadBlock& BlockDef,
                                      std::vector<double>& BandRefPoint, const std::string& BandSettingsString,
                                      const std::string& LengthDataString, const std::string& BandDataString,
                                      const std::string& TextStyle, const double& LabelsTextHeight,
                                      const double& DataTextHeight, const double& BandLabelsPartLength,
                                      const int16_t& BandIndex, const int16_t& DrawBandLabel,
                                      const int16_t& IsLastBandIndicator) {
    RequireBand(BandIndex, kGroundBand, kCoordinatesBand, "band of distances");
    RequireFinite("a text height or the band label column", {LabelsTextHeight, DataTextHeight, BandLabelsPartLength});
    const Band band{BlockDef, BandRefPoint, ReadProfilePoint(BandRefPoint), LabelsTextHeight, BandLabelsPartLength};
    // With empty data nothing is drawn and the point comes back unchanged, so the band takes no
    // height.
    if (BandDataString.empty()) return com::ToVariant(BandRefPoint);

    const double t = DataTextHeight;
    const std::string& settings = BandSettingsString;
    const int32_t step = BandIndex == kCoordinatesBand ? kCoordinateItems : 2;
    const BandItems data(BandDataString, step);
    // Node stations are the running sums of the ';'-separated lengths.
    const std::vector<double> nodes = GetProhibitedDistancesArray(vb::Split(LengthDataString, ";"));

    ListItem(settings, 1);
    NumberText number;
    number.precision = WholeItem(settings, 2);
    bool clearOfNodes = false;
    double height = 0;
    // In two-item groups the last item is the last value.
    auto last = [&] { return ListItem(BandDataString, data.upper); };
    if (BandIndex == kStationsBand) {
        number.pattern =
            GetStationFormatString(WholeItemText(settings, 2), WholeItemText(settings, 3), WholeItemText(settings, 4));
        height = 2 * t + GetTextLengthOnDrawing(AcadActiveDocument, number(last()), TextStyle, t);
    } else if (BandIndex == kCoordinatesBand) {
        number.pattern = viewStyle_->GetDecimalsString(WholeItemText(settings, 2), "0");
        // Item 4 set to "1" moves coordinate texts off nodes; otherwise they stay on their tick.
        clearOfNodes = ListItem(settings, 4) == "1";
        auto item = [&](int32_t i) { return number(ListItem(BandDataString, i)); };
        // The height fits the longest of the first and last points' E and N texts: items 2 and 3,
        // and the last two items.
        height = 2 * t + GetLongestTextLength(AcadActiveDocument, "E " + item(2), "N " + item(3),
                                              "E " + item(data.upper - 1), "N " + item(data.upper), TextStyle, t);
    } else {
        number.pattern = viewStyle_->GetDecimalsString(WholeItemText(settings, 2), WholeItemText(settings, 3));
        height = 2 * t + GetTextLengthOnDrawing(AcadActiveDocument, number(last()), TextStyle, t);
    }

    band.RequireLayers(DrawBandLabel == 1, IsLastBandIndicator == 0);
    for (int32_t i = 1; i <= data.upper; i += step) {
        const double d = vb::Val(data[i]);
        std::string first, second;
        double shift = 0;
        if (BandIndex == kStationsBand) {
            first = number(data[i + 1]);
            shift = GetDataTextShift(d, nodes, t, true, t);
        } else if (BandIndex == kCoordinatesBand) {
            first = "E " + number(data[i + 1]);
            second = "N " + number(data[i + 2]);
            // Coordinates use a wider buffer of 3.2t and allow an exact node.
            if (clearOfNodes) shift = GetDataTextShift(d, nodes, 3.2 * t, true, t);
        } else {
            first = number(data[i + 1]);
            // A value at a regular station gives way to the vertical band's own value at a node.
            // An exact hit returns 999 and the item is skipped.
            shift = GetDataTextShift(d, nodes, t, false, t);
        }
        if (shift == kOnNodeStation) continue;

        const double x = band.top.x + d;
        if (second.empty()) {
            // A single text moves by shift, while its short tick stays at the true distance.
            band.Upright(first, x + shift, t);
            AddBandTick(BlockDef, x, band.top.y, 0.75 * t);
        } else {
            // Two lines straddle a full-height tick. With no shift, E goes t left and N t right. A
            // positive shift puts both right of the tick (0.8t, 2.2t), and a negative one puts
            // both left (-2.2t, -0.8t).
            band.Upright(first, x + (shift > 0 ? 0.8 * t : shift < 0 ? -2.2 * t : -t), t);
            AddBandTick(BlockDef, x, band.top.y, height);
            band.Upright(second, x + (shift > 0 ? 2.2 * t : shift < 0 ? -0.8 * t : t), t);
        }
    }

    // Unlabelled calls end here and return Empty; DrawProfileTable ignores that result.
    if (DrawBandLabel != 1) return Variant();
    // The bottom line needs the total length, which is the last node station.
    if (nodes.empty()) Raise(ErrorCode::SubscriptOutOfRange, "a band of distances needs the part's lengths");
    band.Label(settings, height);
    return com::ToVariant(band.Close(height, nodes.back(), IsLastBandIndicator == 0));
}

// Draws arrows at mid-height from X1 and X2 in toward the text. No arrow is drawn when the run
// can't fit the text plus three text heights.
void Profile::AddBandArrow(acad::AcadBlock& BlockDef, const double& X1, const double& X2, const double& Y,
                           const double& BandHeight, acad::AcadText& MiddleText) {
    RequireFinite("a place or height of the arrow", {X1, X2, Y, BandHeight});
    const double th = MiddleText.Height();
    acad::Point3 low{}, high{};
    MiddleText.GetBoundingBox(low, high);
    const double w = high[0] - low[0];
    // With th = 2 and w = 10, a run shorter than 16 gets no arrow.
    if (3 * th + w > X2 - X1) return;
    RequireProfileLayers(BlockDef, {profile_layer::kDimension});

    const double ym = Y - BandHeight / 2;
    const double middle = (X1 + X2) / 2;
    // The left shaft stops th short of the text. The head is a polyline from X1 whose width tapers
    // from 0 at X1 to th/2, so its tip is at X1.
    auto line = AddProfileLine(BlockDef, X1, ym, middle - w / 2 - th, ym, profile_layer::kDimension);
    auto head = BlockDef.AddLightWeightPolyline({X1, ym, X1 + th, ym});
    head->SetWidth(0, 0, th / 2);
    head->SetLayer(std::string(profile_layer::kDimension));
    // The copies keep the layer; their tips point out to X2.
    const acad::Point3 axisFrom{middle, Y - BandHeight, 0}, axisTo{middle, Y - BandHeight / 2, 0};
    // Mirroring about the vertical line through middle gives the right-hand shaft and head.
    line->Mirror(axisFrom, axisTo);
    head->Mirror(axisFrom, axisTo);
}

// A vertical line TickHeight long, down from (X, Y), on the dimension layer.
void Profile::AddBandTick(acad::AcadBlock& BlockDef, const double& X, const double& Y, const double& TickHeight) {
    RequireFinite("a place or height of the tick", {X, Y, TickHeight});
    RequireProfileLayers(BlockDef, {profile_layer::kDimension});
    AddProfileLine(BlockDef, X, Y, X, Y - TickHeight, profile_layer::kDimension);
}

// A separator is a tick as tall as the whole band.
void Profile::AddBandSeparator(acad::AcadBlock& BlockDef, const double& X, const double& Y, const double& BandHeight) {
    AddBandTick(BlockDef, X, Y, BandHeight);
}

}  // namespace fluvanet
