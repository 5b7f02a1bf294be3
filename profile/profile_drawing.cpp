/*
 * Builds the pieces shared by every method that draws a profile: it reads text and station
 * settings from style lists, checks points and the exaggeration, adds texts, lines and polylines
 * to a block, and prepares the profile layers. Layers are handled two ways. RequireProfileLayers
 * checks lock state before anything is drawn and only then makes the missing layers.
 * ProfileLayersToOpen makes them first and returns the list an opened-layers guard takes. Both
 * make only names found in profile_layer::kColored.
 */
#include "profile/profile_drawing.h"

#include <cmath>

#include "core/finite_reals.h"
#include "core/reference_lists.h"
#include "platform/vb_convert.h"
#include "profile/parts_data.h"
#include "profile/profile_records.h"

namespace fluvanet {

using com::ErrorCode;
using com::Raise;
using com::Variant;

namespace {

// Only those the drawing lacks: one that exists keeps the colour the user gave it.
void MakeMissingProfileLayers(acad::AcadDatabase& db, const std::vector<std::string_view>& layers) {
    // A name absent from kColored is never made here, since the inner loop finds no colour for it.
    for (std::string_view name : layers) {
        if (db.FindLayer(name)) continue;
        for (const profile_layer::Colored& layer : profile_layer::kColored)
            if (layer.name == name) ColorProfileLayer(*db.Layers(), layer);
    }
}

}  // namespace

ProfileTextSettings ReadTextSettings(std::string_view textSettings) {
    ProfileTextSettings s;
    s.titleHeight = ListItem(textSettings, 3);  // the last item first: a short list fails whole
    s.style = ListItem(textSettings, 0);
    s.dataHeight = ListItem(textSettings, 1);
    s.labelsHeight = ListItem(textSettings, 2);
    return s;
}

ProfileTextSettings StyleTextSettings(const Variant& styleSettings) {
    return ReadTextSettings(StyleSettingsEntry(styleSettings, kTextSettingsEntry));
}

std::shared_ptr<acad::AcadTextStyle> ProfileTextStyle(acad::AcadDocument& doc, std::string_view name) {
    auto styles = doc.TextStyles();
    const int32_t count = styles->Count();
    // Every style is scanned by index and compared with ==, so the first exact match wins; no
    // match returns the active style without raising.
    for (int32_t i = 0; i < count; ++i) {
        auto style = styles->Item(Variant(i));
        if (style->Name() == name) return style;
    }
    return doc.ActiveTextStyle();
}

ProfilePoint ReadProfilePoint(const std::vector<double>& point) {
    // Only the first two reals are read, so a third such as z is ignored; the finite check runs
    // before the point is built.
    if (point.size() < 2) Raise(ErrorCode::SubscriptOutOfRange, "a point needs x and y");
    RequireFinite("a point of the profile", {point[0], point[1]});
    return {point[0], point[1]};
}

void RequireExaggeration(double exaggeration) {
    // Zero is tested first so it raises Division by zero; NaN fails isfinite and a negative fails
    // > 0, both raising Invalid procedure call.
    if (exaggeration == 0) Raise(ErrorCode::DivisionByZero, "the vertical exaggeration is 0");
    if (!(std::isfinite(exaggeration) && exaggeration > 0))
        Raise(ErrorCode::InvalidProcedureCall, "the vertical exaggeration must be a finite number above 0");
}

std::shared_ptr<acad::AcadText> AddProfileText(acad::AcadBlock& block, const std::string& text, double x, double y,
                                               double height, int32_t alignment, double rotation,
                                               std::string_view layer) {
    const acad::Point3 at{x, y, 0};
    auto t = block.AddText(text, at, height);
    // For any alignment but left, the alignment point is the insertion point itself, so (x, y)
    // becomes the anchor the alignment names, e.g. the right end for kAlignRight.
    if (alignment != kAlignLeft) {
        t->SetAlignment(alignment);
        t->SetTextAlignmentPoint(at);
    }
    if (rotation != 0) t->SetRotation(rotation);
    if (!layer.empty()) t->SetLayer(std::string(layer));
    return t;
}

std::shared_ptr<acad::AcadLine> AddProfileLine(acad::AcadBlock& block, double x1, double y1, double x2, double y2,
                                               std::string_view layer) {
    auto line = block.AddLine({x1, y1, 0}, {x2, y2, 0});
    if (!layer.empty()) line->SetLayer(std::string(layer));
    return line;
}

std::shared_ptr<acad::AcadLWPolyline> AddProfilePolyline(acad::AcadBlock& block, const std::vector<double>& vertices,
                                                         std::string_view layer) {
    auto polyline = block.AddLightWeightPolyline(vertices);
    if (!layer.empty()) polyline->SetLayer(std::string(layer));
    return polyline;
}

void RequireProfileLayers(const acad::AcadBlock& block, const std::vector<std::string_view>& layers) {
    LayersToWrite written(block);
    written.ActiveLayer();
    // A missing layer cannot be locked: it is made after the check.
    for (std::string_view layer : layers) written.Layer(std::string(layer));
    // Require runs before any layer is made, so a locked layer raises while the drawing is still
    // unchanged.
    written.Require();
    MakeMissingProfileLayers(*block.Database(), layers);
}

std::string ProfileLayersToOpen(acad::AcadDocument& doc, const std::vector<std::string_view>& layers) {
    // Missing layers are made before the list is built, so the guard is given only names that
    // exist.
    MakeMissingProfileLayers(*doc.Database(), layers);
    std::vector<std::string> names(layers.begin(), layers.end());
    return refs::LeadingList(names);
}

void ColorProfileLayer(acad::AcadLayers& layers, const profile_layer::Colored& layer) {
    layers.Add(std::string(layer.name))->SetTrueColor(std::make_shared<acad::AcadAcCmColor>(layer.color));
}

StationFormatIndexes ReadStationFormatIndexes(std::string_view stationsSettings) {
    constexpr int32_t kPrecision = 2;
    constexpr int32_t kDecimals = 3;
    constexpr int32_t kFormat = 4;
    // Each index item goes through Val, then CInt, then back to text: "3.7" gives "4" and "2.5"
    // gives "2".
    auto index = [&](int32_t item) { return vb::CStr(int32_t{vb::CInt(vb::Val(ListItem(stationsSettings, item)))}); };
    StationFormatIndexes s;
    // The format item is only passed through Val, not rounded, so "1.5" stays "1.5".
    s.format = vb::CStr(vb::Val(ListItem(stationsSettings, kFormat)));  // the last item first: a short list fails whole
    s.precision = index(kPrecision);
    s.decimals = index(kDecimals);
    return s;
}

void ActivateLayer(acad::AcadDocument& doc, std::string_view layer) {
    doc.SetActiveLayer(doc.Layers()->Item(Variant(std::string(layer))));
}

}  // namespace fluvanet
