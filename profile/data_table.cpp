/*
 * Draws the table of bands under a profile. It orders the bands that are switched on by their
 * style position, draws each from top to bottom from the parts data record, and then frames the
 * table and writes the datum and title. Each band starts at the point the band before returned, so
 * the final point gives the frame's bottom. A vertical band first gets its values at regular
 * stations through the unlabelled distance band, and then its node values. Helpers compute the
 * node stations, shift texts off them and measure the longest of four texts.
 */
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/finite_reals.h"
#include "platform/vb_convert.h"
#include "profile/parts_data.h"
#include "profile/profile.h"
#include "profile/profile_drawing.h"
#include "profile/profile_records.h"

namespace fluvanet {

using com::Variant;

namespace {

namespace pe = parts_entry;

// Bands are style entries 10 to 19. 999 marks no band, and -999 starts the order below any
// position.
constexpr int16_t kFirstBand = 10;
constexpr int16_t kLastHorizontalBand = 13;
constexpr int16_t kLastVerticalBand = 17;
constexpr int16_t kLastBand = 19;
constexpr int16_t kNoBand = 999;
constexpr int16_t kBelowAllBands = -999;
// Each pass adds at most one of the ten bands, and after a pass that adds none every later pass
// adds none. The passes therefore never stop before the order is complete.
constexpr int32_t kOrderPasses = 11;

// A band's data in the parts data record, and the values at regular stations that are
// written into it first (-1: none).
struct BandSource {
    // data and atStations index the parts data record; atStations is -1 for a band with no station
    // values.
    int32_t data;
    int32_t atStations;
};
// Indexed by band - 10: band 14 is entry 4.
constexpr std::array<BandSource, kLastBand - kFirstBand + 1> kBandSources{{
    {pe::kSections, -1},
    {pe::kSlopes, -1},
    {pe::kLengths, -1},
    {pe::kMaterials, -1},
    {pe::kNodeGrounds, pe::kStationGrounds},
    {pe::kInverts, pe::kStationInverts},
    {pe::kCovers, pe::kStationCovers},
    {pe::kDepths, pe::kStationDepths},
    {pe::kStations, -1},
    {pe::kCoordinates, -1},
}};

// The style entries of the bands that are on, top band first; {999} when none is.
std::vector<int16_t> BandOrder(const Variant& settings) {
    // Starts as {999}, so a style with every band off returns the sentinel.
    std::vector<int16_t> order{kNoBand};
    int16_t last = kBelowAllBands;
    std::size_t count = 0;
    // Each pass picks the band with the smallest whole position above the one picked before. With
    // entry 10 at 3, entry 11 at 1.6 and the rest off, pass 1 picks 11 (rounded to 2) and pass 2
    // picks 10, giving {11, 10}.
    for (int32_t pass = 0; pass < kOrderPasses; ++pass) {
        int16_t best = kNoBand;
        int16_t chosen = kNoBand;
        for (int16_t entry = kFirstBand; entry <= kLastBand; ++entry) {
            const std::string position = StyleSettingsItem(settings, entry, style_settings::kBandPosition);
            if (position == style_settings::kBandOff) continue;
            const double value = vb::Val(position);
            // Of two bands at the same position, the lower entry stays chosen, since value must be
            // strictly below best.
            if (!(value < best && value > last)) continue;
            const int16_t whole = vb::CInt(value);
            // A position that rounds onto the one chosen before ties with it: without
            // this a band at 2.4 would come back in every pass.
            if (whole <= last) continue;
            best = whole;
            chosen = entry;
        }
        if (best == kNoBand) continue;
        // The first pick overwrites the sentinel.
        order.resize(count + 1);
        order[count] = chosen;
        ++count;
        last = best;
    }
    return order;
}

}  // namespace

// Draws the bands in order from RefPoint downwards, then the frame. Nothing at all is drawn when
// no band is on.
void Profile::DrawProfileTable(acad::AcadDocument& AcadActiveDocument, acad::AcadBlock& BlockDef,
                               const std::vector<double>& RefPoint, const std::vector<std::string>& ArProfileDataStrings,
                               const Variant& ArProfileStyleSettings, const double& BandLabelsPartLength,
                               const double& DatumElevation, const double& PlotAreaLength,
                               const std::string& ProfileLineName, const int16_t& ProfilePartIndex,
                               const int16_t& CountProfileParts) {
    RequireFinite("a length or the datum of the table", {BandLabelsPartLength, DatumElevation, PlotAreaLength});
    const std::vector<int16_t> order = BandOrder(ArProfileStyleSettings);
    if (order[0] == kNoBand) return;

    const ProfileTextSettings text = StyleTextSettings(ArProfileStyleSettings);
    const std::string& textStyle = text.style;
    const double dataHeight = vb::Val(text.dataHeight);
    const double labelsHeight = vb::Val(text.labelsHeight);
    const double titleHeight = vb::Val(text.titleHeight);
    ReadProfilePoint(RefPoint);
    // A short record fails before the first band is drawn.
    PartsEntry(ArProfileDataStrings, pe::kCount - 1);
    const std::string& lengths = PartsEntry(ArProfileDataStrings, pe::kLengths);
    // A later band or the frame refused would leave the bands before it.
    RequireProfileLayers(BlockDef, {profile_layer::kLabel, profile_layer::kData, profile_layer::kDimension,
                                    profile_layer::kFrame});

    // bandPoint starts at RefPoint, and after each band it holds that band's bottom.
    std::vector<double> bandPoint = RefPoint;
    const int16_t n = static_cast<int16_t>(vb::Count16(order.size()) - 1);
    for (int16_t k = 0; k <= n; ++k) {
        const int16_t band = order[static_cast<std::size_t>(k)];
        // after counts the bands still to come. 0 marks the last band, which the band methods
        // close on the frame layer.
        const int16_t after = static_cast<int16_t>(n - k);
        const BandSource source = kBandSources[static_cast<std::size_t>(band - kFirstBand)];
        const std::string settings = StyleSettingsEntry(ArProfileStyleSettings, band);
        const std::string& data = PartsEntry(ArProfileDataStrings, source.data);
        if (band <= kLastHorizontalBand) {
            bandPoint = DrawHorizontalBand(BlockDef, bandPoint, settings, lengths, data, textStyle, labelsHeight,
                                           dataHeight, BandLabelsPartLength, band, after);
        } else if (band <= kLastVerticalBand) {
            const std::string& atStations = PartsEntry(ArProfileDataStrings, source.atStations);
            // Written into the vertical band that follows at the same place: no label, and
            // the point stays where it is.
            if (!atStations.empty())
                DrawDistanceDataBand(AcadActiveDocument, BlockDef, bandPoint, settings, lengths, atStations, textStyle,
                                     labelsHeight, dataHeight, BandLabelsPartLength, band, 0, after);
            bandPoint = DrawVerticalBand(AcadActiveDocument, BlockDef, bandPoint, settings, lengths, data, textStyle,
                                         labelsHeight, dataHeight, BandLabelsPartLength, band,
                                         Variant(static_cast<int32_t>(after)));
        } else {
            // Distance bands 18 and 19 label and close themselves; with empty data they return the
            // point unchanged.
            Variant next = DrawDistanceDataBand(AcadActiveDocument, BlockDef, bandPoint, settings, lengths, data,
                                                textStyle, labelsHeight, dataHeight, BandLabelsPartLength, band, 1,
                                                after);
            bandPoint = com::FromVariant<std::vector<double>>(next);
        }
    }

    // bandPoint's y is now the bottom of the last band drawn.
    CompleteProfileFrame(BlockDef, RefPoint, bandPoint, BandLabelsPartLength, DatumElevation, PlotAreaLength,
                         labelsHeight, textStyle, ProfileLineName, ProfilePartIndex, CountProfileParts, titleHeight);
}

// Draws the table's frame lines from the profile's top to the bottom of the bands, then the datum
// label and the title.
void Profile::CompleteProfileFrame(acad::AcadBlock& BlockDef, const std::vector<double>& ProfileRefPoint,
                                   const std::vector<double>& BandRefPoint, const double& BandLabelsPartLength,
                                   const double& DatumElevation, const double& PlotAreaLength,
                                   const double& LabelsTextHeight, const std::string& /*TextStyle*/,
                                   const std::string& ProfileLineName, const int16_t& ProfilePartIndex,
                                   const int16_t& CountProfileParts, const double& TitleTextHeight) {
    RequireFinite("a length, text height or the datum of the frame",
                  {BandLabelsPartLength, DatumElevation, PlotAreaLength, LabelsTextHeight, TitleTextHeight});
    const ProfilePoint origin = ReadProfilePoint(ProfileRefPoint);
    const double bottom = ReadProfilePoint(BandRefPoint).y;
    const double h = LabelsTextHeight;
    // The plot area starts 10h left of the profile origin, as in the bands, and the label column
    // lies BandLabelsPartLength further left.
    const double plotLeft = origin.x - 10 * h;
    const double columnLeft = plotLeft - BandLabelsPartLength;
    const double plotRight = origin.x + PlotAreaLength - 10 * h;
    RequireProfileLayers(BlockDef, {profile_layer::kFrame, profile_layer::kLabel});

    // The column's top edge, its left edge, the divider at the plot's left, and the plot's right
    // edge.
    AddProfileLine(BlockDef, columnLeft, origin.y, plotLeft, origin.y, profile_layer::kFrame);
    AddProfileLine(BlockDef, columnLeft, origin.y, columnLeft, bottom, profile_layer::kFrame);
    AddProfileLine(BlockDef, plotLeft, origin.y, plotLeft, bottom, profile_layer::kFrame);
    AddProfileLine(BlockDef, plotRight, origin.y, plotRight, bottom, profile_layer::kFrame);

    // The datum text is right-aligned 2h left of the plot's left edge and half an h above the
    // origin, rounded to 3 decimals.
    AddProfileText(BlockDef, "DATUM  " + vb::Format(vb::Round(DatumElevation, 3), "0.00#"), origin.x - 12 * h,
                   origin.y + h / 2, h, kAlignRight, 0, profile_layer::kLabel);

    std::string title = "%%u" + ProfileLineName;
    // ProfilePartIndex counts from 0, so index 0 of 3 parts reads "(Part 1/3)". A single part gets
    // no suffix.
    if (CountProfileParts != 1)
        title += "  (Part " + vb::CStr(static_cast<int32_t>(ProfilePartIndex) + 1) + "/" +
                 vb::CStr(static_cast<int32_t>(CountProfileParts)) + ")";
    // The title is centred on the plot area, two title heights below the bands.
    AddProfileText(BlockDef, title, plotLeft + PlotAreaLength / 2, bottom - 2 * TitleTextHeight, TitleTextHeight,
                   kAlignCenter, 0, profile_layer::kLabel);
}

// Gives how far a text at Distance should move off the node stations that lie within
// BufferDistance of it.
double Profile::GetDataTextShift(const double& Distance, const std::vector<double>& ArProhibitedDistance,
                                 const double& BufferDistance, const bool& AllowExactlyNodeDistance,
                                 const double& TextHeight) {
    // shift stays 0 when no node is near. When exact hits are allowed, an exact hit leaves shift
    // as it was.
    double shift = 0;
    const int16_t count = vb::Count16(ArProhibitedDistance.size());
    for (int16_t c = 0; c < count; ++c) {
        const double node = ArProhibitedDistance[static_cast<std::size_t>(c)];
        // Rounding to 7 decimals lets tiny floating-point differences count as an exact hit.
        const double d = vb::Round(node - Distance, 7);
        if (std::abs(d) < BufferDistance) {
            // The text moves to 1.2 text heights from the node. With Distance 49.5, node 50,
            // TextHeight 2 and buffer 2: d = 0.5, gap = 1.9 and shift = -1.9.
            const double gap = std::abs(1.2 * TextHeight - std::abs(d));
            if (d > 0) {
                shift = -gap;
            } else if (d < 0) {
                shift = gap;
            } else if (!AllowExactlyNodeDistance) {
                shift = 999;
            }
        }
        // Stops after the first node past Distance. A later node within the buffer overrides the
        // shift from an earlier one.
        if (node > Distance) break;
    }
    return shift;
}

// Running sums of the lengths: 10, 20, 30 give 10, 30, 60.
std::vector<double> Profile::GetProhibitedDistancesArray(const std::vector<std::string>& ArLengthData) {
    const int16_t count = vb::Count16(ArLengthData.size());
    std::vector<double> stations(ArLengthData.size());
    double running = 0;
    for (int16_t i = 0; i < count; ++i) {
        running += vb::Val(ArLengthData[static_cast<std::size_t>(i)]);
        stations[static_cast<std::size_t>(i)] = running;
    }
    return stations;
}

double Profile::GetLongestTextLength(acad::AcadDocument& AcadActiveDocument, const std::string& String1,
                                     const std::string& String2, const std::string& String3,
                                     const std::string& String4, const std::string& TextStyle,
                                     const double& TextHeight) {
    // Returns 0 when no text measures above 0.
    double longest = 0;
    for (const std::string* text : {&String1, &String2, &String3, &String4}) {
        const double length = GetTextLengthOnDrawing(AcadActiveDocument, *text, TextStyle, TextHeight);
        if (length > longest) longest = length;
    }
    return longest;
}

}  // namespace fluvanet
