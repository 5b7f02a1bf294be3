/*
 * Draws the frame and grid of one profile part and supplies the measures they rest on: the datum,
 * the width kept for band labels, a text's drawn width and the station label pattern.
 * DrawPlotAreaFrame sizes the part from its pipe lengths, ground levels, datum and exaggeration,
 * then returns its length and height. DrawProfileGrid fills that area with level and station
 * lines, labels and ticks. The grid reads, checks and counts everything before it opens layers or
 * draws, and it gives back the active layer before the layer states.
 */
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/finite_reals.h"
#include "core/general.h"
#include "core/layer_state.h"
#include "core/reference_lists.h"
#include "platform/vb_convert.h"
#include "profile/parts_data.h"
#include "profile/profile.h"
#include "profile/profile_drawing.h"
#include "profile/profile_records.h"

namespace fluvanet {

using com::ErrorCode;
using com::Raise;
using com::Variant;
namespace pl = profile_layer;

namespace {

// An automatic datum lies this far below the lowest sump, at least.
constexpr double kMetricDatumMargin = 2;
// Used for any units text other than "Metric".
constexpr double kImperialDatumMargin = 6;
// Start of the search for the lowest sump: with no sump listed, the automatic datum comes out as
// floor(1000000000 - margin).
constexpr double kNoSump = 1000000000;
// Start of the search for the highest ground: with no ground point, the frame's height rests on
// this value.
constexpr double kNoGround = -1000000000;

// The plot area reaches 10 label heights before the part's first station and after its last.
constexpr double kMarginHeights = 10;

// Settings entries 10 to 19 are the bands; each has a position item and its label as item 1.
constexpr int32_t kFirstBand = 10;
constexpr int32_t kLastBand = 19;
constexpr int32_t kBandLabel = 1;

// Grid settings items.
constexpr int32_t kDrawLines = 0;
constexpr int32_t kLevelLabelsLeft = 1;
constexpr int32_t kLevelLabelsRight = 2;
constexpr int32_t kLevelSpacing = 3;
// The vertical grid entry shares item 0 for its lines, but uses item 1 for station labels and item
// 2 for spacing.
constexpr int32_t kStationLabels = 1;
constexpr int32_t kStationSpacing = 2;

// Index n gives a pattern with n decimals, 0 to 5; GetStationFormatString appends it after a
// prefix chosen by the format index.
constexpr std::string_view kDecimalsPatterns[] = {"0", "0.0", "0.00", "0.000", "0.0000", "0.00000"};
constexpr std::string_view kStationPrefixes[] = {"0+", "0+0", "0+00", "0+000", "0+0000"};

// How many lines a whole part `n` (towards minus infinity) gives: none below 1; more than
// 32,767, or a count that is no number, raise Overflow before the first line is drawn.
int16_t LineCount(double n) {
    // Capping at 32768 keeps an infinite n within size_t before the cast, while still lying past
    // 32,767.
    constexpr double kBeyond16Bits = 32768;
    if (std::isnan(n)) Raise(ErrorCode::Overflow, "the grid has no line count");
    // Negative infinity, and every n below 1, give no lines.
    if (n < 1) return 0;
    return vb::Count16(static_cast<std::size_t>(std::min(n, kBeyond16Bits)));
}

}  // namespace

void Profile::CreateProfileLayers(acad::AcadDocument& AcadActiveDocument) {
    auto layers = AcadActiveDocument.Layers();
    // Colours each layer listed in kColored in the document's layer table.
    for (const pl::Colored& layer : pl::kColored) ColorProfileLayer(*layers, layer);
}

double Profile::GetDatumElevation(const bool& DatumAuto, const double& CustomDatumValue,
                                  const std::string& SumpLevelsString, const std::string& ModelUnits) {
    // A custom datum is returned as given, not floored.
    if (!DatumAuto) return CustomDatumValue;
    double lowest = kNoSump;
    for (const std::string& item : refs::LeadingItems(SumpLevelsString)) lowest = std::min(lowest, vb::Val(item));
    // Example: sumps 12.4 and 10.75 in Metric give floor(10.75 - 2) = 8; in other units they give
    // floor(10.75 - 6) = 4.
    return std::floor(lowest - (ModelUnits == "Metric" ? kMetricDatumMargin : kImperialDatumMargin));
}

double Profile::GetBandLabelsPartLength(acad::AcadDocument& AcadActiveDocument, const Variant& ArProfileStyleSettings) {
    const ProfileTextSettings text = StyleTextSettings(ArProfileStyleSettings);
    const double h = vb::CDbl(Variant(text.labelsHeight));
    double widest = 0;
    // Bands whose position item says off add no label.
    for (int32_t band = kFirstBand; band <= kLastBand; ++band) {
        if (StyleSettingsItem(ArProfileStyleSettings, band, style_settings::kBandPosition) == style_settings::kBandOff)
            continue;
        widest = std::max(widest, GetTextLengthOnDrawing(AcadActiveDocument,
                                                         StyleSettingsItem(ArProfileStyleSettings, band, kBandLabel),
                                                         text.style, h));
    }
    // One label height on each side of the widest label. Example: h = 2 and widest 30 give 34;
    // with no band shown the result is 2h.
    return 2 * h + widest;
}

double Profile::GetTextLengthOnDrawing(acad::AcadDocument& AcadActiveDocument, const std::string& MyString,
                                       const std::string& MyTextStyle, const double& MyTextHeight) {
    auto style = ProfileTextStyle(AcadActiveDocument, MyTextStyle);
    // The probe lands on the active layer; a locked one would refuse its style and its delete.
    std::optional<OpenedLayersGuard> unlocked;
    // Only a locked active layer is opened, and only for the probe's life.
    if (auto active = AcadActiveDocument.ActiveLayer(); active && active->Lock())
        unlocked.emplace(*general_, AcadActiveDocument, ";" + active->Name());
    auto probe = AcadActiveDocument.ModelSpace()->AddText(MyString, {0, 0, 0}, MyTextHeight);
    // The guard deletes the probe even when a step below throws.
    TemporaryEntityGuard deleted(probe);
    probe->SetStyleName(style->Name());
    acad::Point3 low{}, high{};
    probe->GetBoundingBox(low, high);
    // The probe is deleted before its layer is locked again, since a locked layer would refuse the
    // delete.
    deleted.Restore();
    if (unlocked) unlocked->Restore();
    // The width is the bounding box's x extent at the given height.
    return std::abs(high[0] - low[0]);
}

std::vector<double> Profile::DrawPlotAreaFrame(acad::AcadBlock& BlockDef, const std::vector<double>& RefPoint,
                                               const std::vector<std::string>& ArPartDataStrings,
                                               const Variant& ArProfileStyleSettings, const double& DatumElevation,
                                               const double& VerticalExaggeration) {
    const ProfilePoint ref = ReadProfilePoint(RefPoint);
    // The datum and exaggeration are checked before anything is drawn.
    RequireFinite("the datum", DatumElevation);
    RequireExaggeration(VerticalExaggeration);
    double lengths = 0;
    for (const std::string& item : refs::LeadingItems(PartsEntry(ArPartDataStrings, parts_entry::kLengths)))
        lengths += vb::Val(item);
    const double h = vb::Val(StyleTextSettings(ArProfileStyleSettings).labelsHeight);
    // Ten label heights go before the first station and after the last: h = 2.5 and pipes of 100
    // give 150.
    const double length = 2 * kMarginHeights * h + lengths;
    double highest = kNoGround;
    const std::vector<std::string> ground = GroupedItems(PartsEntry(ArPartDataStrings, parts_entry::kGroundLine), 2);
    // The ground is read as pairs, the second of each pair a level; only the levels are compared.
    for (std::size_t k = 1; k < ground.size(); k += 2) highest = std::max(highest, vb::Val(ground[k]));
    // 1.5 label heights plus the rounded-up rise from the datum to the highest ground, all scaled
    // by the exaggeration.
    const double height = (1.5 * h + general_->RoundUp(highest - DatumElevation)) * VerticalExaggeration;

    // The frame begins ten label heights left of ref, so the part's first station falls on ref.x.
    const double left = ref.x - kMarginHeights * h;
    RequireProfileLayers(BlockDef, {pl::kFrame});
    auto frame = BlockDef.AddLightWeightPolyline(
        {left, ref.y, left, ref.y + height, left + length, ref.y + height, left + length, ref.y});
    frame->SetClosed(true);
    frame->SetLayer(std::string(pl::kFrame));
    // Callers take length at index 0 and height at index 1.
    return {length, height};
}

void Profile::DrawProfileGrid(acad::AcadDocument& AcadActiveDocument, acad::AcadBlock& BlockDef,
                              const std::vector<double>& RefPoint, const std::string& HorizontalGridSettingsString,
                              const std::string& VerticalGridSettingsString, const std::string& StationsSettingsString,
                              const std::string& TextSettingsString, const double& PlotAreaLength,
                              const double& PlotAreaHeight, const double& VerticalExaggeration,
                              const double& DatumElevation, const double& PartStartStation) {
    // Everything is read and every count taken before a layer is opened or a line drawn.
    const ProfilePoint ref = ReadProfilePoint(RefPoint);
    RequireFinite("a size, the datum or the start station of the grid",
                  {PlotAreaLength, PlotAreaHeight, DatumElevation, PartStartStation});
    const double v = VerticalExaggeration;
    RequireExaggeration(v);
    const double h = vb::Val(ReadTextSettings(TextSettingsString).labelsHeight);
    const std::string& levels = HorizontalGridSettingsString;
    const std::string& stations = VerticalGridSettingsString;
    // A flag is on only for the exact text "1".
    const bool levelLines = ListItem(levels, kDrawLines) == "1";
    const bool labelsLeft = ListItem(levels, kLevelLabelsLeft) == "1";
    const bool labelsRight = ListItem(levels, kLevelLabelsRight) == "1";
    const double levelSpacing = vb::Val(ListItem(levels, kLevelSpacing));
    const bool stationLines = ListItem(stations, kDrawLines) == "1";
    const bool stationLabels = ListItem(stations, kStationLabels) == "1";
    const double stationSpacing = vb::Val(ListItem(stations, kStationSpacing));
    // A zero spacing raises DivisionByZero here, before any count divides by it.
    if (levelSpacing == 0) Raise(ErrorCode::DivisionByZero, "the level spacing of the grid is 0");
    if (stationSpacing == 0) Raise(ErrorCode::DivisionByZero, "the station spacing of the grid is 0");

    // Levels count from 1 up to the plot height less its top 1.5 exaggerated label heights.
    // Example: height 100, h = 2, v = 10 and spacing 1 give floor(70 / 10) = 7 lines, at datum + 1
    // to datum + 7.
    const int16_t levelCount = LineCount(std::floor((PlotAreaHeight - 1.5 * h * v) / (v * levelSpacing)));
    // A start on a multiple of the spacing is itself the first grid station.
    const double toNext = DistanceToNextMultiple(PartStartStation, stationSpacing);
    const double offset = toNext == stationSpacing ? 0 : toNext;
    const double firstStation = PartStartStation + offset;
    // Stations span the length without its margins, less the offset, plus the first line. Example:
    // length 150, h = 2.5, offset 0 and spacing 20 give floor(100 / 20) + 1 = 6 lines.
    const int16_t stationCount =
        LineCount(std::floor((PlotAreaLength - 2 * kMarginHeights * h - offset) / stationSpacing) + 1);
    std::string pattern;
    if (stationLabels) {
        StationFormatIndexes indexes = ReadStationFormatIndexes(StationsSettingsString);
        // Whole-numbered station lines need no decimals.
        if (vb::Round(stationSpacing, 0) == stationSpacing) indexes.precision = indexes.decimals = "0";
        pattern = GetStationFormatString(indexes.precision, indexes.decimals, indexes.format);
    }

    // Layers are opened only after all reading and counting are done.
    OpenedLayersGuard opened(*general_, AcadActiveDocument,
                             ProfileLayersToOpen(AcadActiveDocument, {pl::kGrid, pl::kLabel, pl::kFrame}));
    // Back before the layers' states: the active layer would not be frozen again.
    ActiveLayerGuard active(AcadActiveDocument);
    const double xL = ref.x - kMarginHeights * h;
    const double xR = xL + PlotAreaLength;
    const double top = ref.y + PlotAreaHeight;
    auto levelY = [&](int32_t i) { return ref.y + i * levelSpacing * v; };
    // Levels are rounded to three decimals and shown with one to three.
    auto levelText = [&](int32_t i) { return vb::Format(vb::Round(DatumElevation + i * levelSpacing, 3), "0.0##"); };
    // Stations map to x at horizontal scale 1, shifted by the offset to the first grid station.
    auto stationX = [&](int32_t j) { return ref.x + offset + j * stationSpacing; };

    if (levelLines) {
        ActivateLayer(AcadActiveDocument, pl::kGrid);
        for (int32_t i = 1; i <= levelCount; ++i) AddProfileLine(BlockDef, xL, levelY(i), xR, levelY(i));
    }
    // Labels left and right of the frame, each with its tick on the frame's edge.
    auto levelLabels = [&](double textX, int32_t alignment, double tickX, double edgeX) {
        ActivateLayer(AcadActiveDocument, pl::kLabel);
        for (int32_t i = 1; i <= levelCount; ++i) AddProfileText(BlockDef, levelText(i), textX, levelY(i), h, alignment);
        ActivateLayer(AcadActiveDocument, pl::kFrame);
        for (int32_t i = 1; i <= levelCount; ++i) AddProfileLine(BlockDef, tickX, levelY(i), edgeX, levelY(i));
    };
    // Left labels end 1.5 heights outside the frame, aligned right, with a tick one height long
    // against the edge; right labels mirror this.
    if (labelsLeft) levelLabels(xL - 1.5 * h, kAlignMiddleRight, xL - h, xL);
    if (labelsRight) levelLabels(xR + 1.5 * h, kAlignMiddleLeft, xR + h, xR);
    if (stationLines) {
        ActivateLayer(AcadActiveDocument, pl::kGrid);
        // Station lines run the full height, from the top down to ref.y.
        for (int32_t j = 0; j < stationCount; ++j) AddProfileLine(BlockDef, stationX(j), top, stationX(j), ref.y);
    }
    if (stationLabels) {
        ActivateLayer(AcadActiveDocument, pl::kLabel);
        for (int32_t j = 0; j < stationCount; ++j)
            AddProfileText(BlockDef, vb::Format(firstStation + j * stationSpacing, pattern), stationX(j),
                           top + 1.5 * h, h, kAlignCenter);
        ActivateLayer(AcadActiveDocument, pl::kFrame);
        for (int32_t j = 0; j < stationCount; ++j) AddProfileLine(BlockDef, stationX(j), top + h, stationX(j), top);
    }
    active.Restore();
    opened.Restore();
}

std::string Profile::GetStationFormatString(const std::string& PrecisionIndex, const std::string& DecimalsIndex,
                                            const std::string& FormatIndex) {
    // The pattern's decimals are the sum of the precision and decimals indexes.
    const int16_t n = vb::CInt(vb::Val(PrecisionIndex) + vb::Val(DecimalsIndex));
    std::string pattern;
    const double f = vb::Val(FormatIndex);
    // The prefix is the one whose index equals the format value; a value outside 0 to 4 gives no
    // prefix.
    for (std::size_t k = 0; k < std::size(kStationPrefixes); ++k)
        if (f == static_cast<double>(k)) pattern = kStationPrefixes[k];
    // A sum outside 0 to 5 adds no decimals. Example: format 2 with indexes 1 and 1 gives "0+00"
    // followed by "0.00", that is "0+000.00".
    if (n >= 0 && static_cast<std::size_t>(n) < std::size(kDecimalsPatterns))
        pattern += kDecimalsPatterns[static_cast<std::size_t>(n)];
    return pattern;
}

}  // namespace fluvanet
