/*
 * Keeps the project's view styles, each a hidden point at the origin on layer 0 whose 43-entry
 * record holds the style's settings. The project record's view-style list ties them together: its
 * leading items name the active style and the network visibility, and its later items identify the
 * style points. New settings pass NewStyleSettings before any point is made. Records read back
 * pass ValidateViewStyleSettings, which pads older ones. UpdateViewStylePoints replaces every
 * style by deleting the listed points, cutting the list back to its leading items and calling
 * CreateViewStyle once per style, each call appending one identifier, while ActivateViewStyle
 * copies one style's settings onto the host's settings form.
 */
#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "annotation/view_style.h"
#include "core/element_records.h"
#include "core/general.h"
#include "core/layer_state.h"
#include "core/project_record.h"
#include "core/reference_lists.h"
#include "platform/vb_convert.h"
#include "platform/vb_text.h"

namespace fluvanet {

using com::CallType;
using com::ErrorCode;
using com::ObjectPtr;
using com::Raise;
using com::SafeArray;
using com::Variant;

namespace {

// A view-style point's record and the settings array that mirrors it.
constexpr int32_t kSettingsCount = 43;
// Upper bound of a full settings array; new settings must end exactly here, while records read
// back may end earlier and are padded.
constexpr int32_t kLastSetting = kSettingsCount - 1;
namespace setting {
constexpr int32_t kApplication = 0;
constexpr int32_t kStyleName = kViewStyleNameSetting;
constexpr int32_t kElementType = 2;
constexpr int32_t kTextStyle = 3;
constexpr int32_t kTextHeight = 4;
// Entries from here to 42 are label flags, each shown by the check box at the same offset in
// kFlagCheckBoxes; the last two, the coordinate flags, are the ones ValidateViewStyleSettings
// fills in for a short record.
constexpr int32_t kFirstFlag = 5;
constexpr int32_t kGravityCoordinates = 41;
constexpr int32_t kPressureCoordinates = 42;
}  // namespace setting

// What a record older than the coordinate settings reads there: not shown.
constexpr std::string_view kNoCoordinates = "0;2;0";
// Both the fallback text of the text-style box when the style's text style is not offered and the
// one style name whose delete and rename buttons are disabled.
constexpr std::string_view kStandard = "Standard";

// The dialog's check box of each label flag, settings entries 5 to 42 in order.
constexpr std::array<std::string_view, kSettingsCount - setting::kFirstFlag> kFlagCheckBoxes{
    "chk_LabelPipeGravity",        "chk_LengthPipeGravity",       "chk_SizePipeGravity",
    "chk_SlopePipeGravity",        "chk_MaterialPipeGravity",     "chk_USInvertPipeGravity",
    "chk_DSInvertPipeGravity",     "chk_USGroundPipeGravity",     "chk_DSGroundPipeGravity",
    "chk_USCoverPipeGravity",      "chk_DSCoverPipeGravity",      "chk_USDepthPipeGravity",
    "chk_DSDepthPipeGravity",      "chk_ArrowPipeGravity",        "chk_LabelPipePressure",
    "chk_LengthPipePressure",      "chk_SizePipePressure",        "chk_SlopePipePressure",
    "chk_MaterialPipePressure",    "chk_StartInvertPipePressure", "chk_EndInvertPipePressure",
    "chk_StartGroundPipePressure", "chk_EndGroundPipePressure",   "chk_StartCoverPipePressure",
    "chk_EndCoverPipePressure",    "chk_StartDepthPipePressure",  "chk_EndDepthPipePressure",
    "chk_ArrowPipePressure",       "chk_LabelNodeGravity",        "chk_GroundNodeGravity",
    "chk_SumpNodeGravity",         "chk_DepthNodeGravity",        "chk_LabelNodePressure",
    "chk_GroundNodePressure",      "chk_SumpNodePressure",        "chk_DepthNodePressure",
    "chk_CoordinatesNodeGravity",  "chk_CoordinatesNodePressure"};

// Converts an entry with CStr, so numeric or empty values come back as text.
std::string SettingText(const Variant& settings, int32_t entry) { return vb::CStr(settings.Array().Get(entry)); }

// The settings of a new view-style point, checked before anything is drawn: 43 entries
// shaped as the record is, so that no point is made that the readers or a later
// replacement of the styles would refuse.
std::vector<std::string> NewStyleSettings(const Variant& arParameters) {
    // Exact bounds are required here, unlike ValidateViewStyleSettings: a new point must carry the
    // full record, so an array of 42 entries is refused rather than padded.
    const SafeArray& given = arParameters.Array();
    if (given.Dims() != 1 || given.LBound() != 0 || given.UBound() != kLastSetting)
        Raise(ErrorCode::SubscriptOutOfRange, "a view style holds 43 settings, indices 0 to 42");
    std::vector<std::string> s = given.ToStrings();
    auto refuse = [](const std::string& detail) {
        Raise(ErrorCode::InvalidProcedureCall, "view style refused: " + detail);
    };
    // The checks run in entry order and stop at the first refusal, whose message quotes the
    // offending entry.
    if (s[setting::kApplication] != kAppName) refuse("entry 0 is \"" + s[setting::kApplication] + "\", not Fluvamap");
    const std::string& label = s[setting::kStyleName];
    // Length is tested before the prefix so that ViewStyleNameOf never gets an entry shorter than
    // two characters; ";;" alone passes both and reaches RefuseSeparator with an empty name.
    if (vb::Len(label) < 2) refuse("entry 1 \"" + label + "\" holds no style name");
    if (vb::Left(label, 2) != ";;") refuse("entry 1 \"" + label + "\" does not begin with \";;\"");
    // The name is also stored as the active item of the separated view-style list, where a
    // separator inside it would split it.
    refs::RefuseSeparator(ViewStyleNameOf(label), "the view style name");
    if (s[setting::kElementType] != element_type::kViewStylePoint)
        refuse("entry 2 is \"" + s[setting::kElementType] + "\", not ViewStylePoint");
    return s;
}

// Looks the control up by name through the form's late-bound Controls collection; each call
// repeats the lookup.
ObjectPtr Control(const ObjectPtr& form, std::string_view name) {
    return vb::CallByName(form, "Controls", CallType::Get, std::string(name)).ObjectAs<com::Dispatch>();
}

}  // namespace

// Example: ";;Design" has length 8, so the rightmost 6 characters, "Design", are returned; ";;"
// gives an empty name.
std::string ViewStyleNameOf(const std::string& nameSetting) {
    return vb::Right(nameSetting, vb::Len(nameSetting) - 2);
}

Variant ViewStyle::GetActiveViewStyleSettingsArray(acad::AcadDocument& AcadActiveDocument) {
    std::vector<std::string> result(kSettingsCount);
    std::vector<std::string> list =
        refs::TrailingItems(ProjectRecord::Read(AcadActiveDocument).Text(project_entry::kViewStyles));
    // Without any item the active-style item cannot be read; a list holding only the leading items
    // skips the loop and returns 43 empty texts.
    if (list.empty()) Raise(ErrorCode::SubscriptOutOfRange, "the project record holds no view-style list");
    const std::string& active = list[view_style_item::kActiveStyle];
    // Points are read in list order and the first whose name matches wins, so of two points with
    // one name only the earlier counts; points after the match are not read.
    for (std::size_t i = view_style_item::kFirstPoint; i < list.size(); ++i) {
        // A stale identifier fails the call: the list must name live points.
        ElementRecord point = ElementRecord::Read(ObjectFromId(AcadActiveDocument, list[i]));
        // Padding first lets a short older record be compared and copied as 43 entries, like a
        // current one.
        Variant settings = ValidateViewStyleSettings(point.ValuesVariant());
        if (ViewStyleNameOf(SettingText(settings, setting::kStyleName)) != active) continue;
        for (int32_t k = 0; k < kSettingsCount; ++k) result[static_cast<std::size_t>(k)] = SettingText(settings, k);
        break;
    }
    return Variant(SafeArray::FromStrings(result));
}

Variant ViewStyle::ValidateViewStyleSettings(const Variant& SettingsArray) {
    const SafeArray& given = SettingsArray.Array();
    if (given.Dims() > 1) Raise(ErrorCode::TypeMismatch, "view style settings are a one-dimensional array");
    int32_t upper = given.UBound();
    // A full array comes back as given, with neither its lower bound nor its contents checked.
    if (upper == kLastSetting) return SettingsArray;
    if (upper > kLastSetting)
        Raise(ErrorCode::SubscriptOutOfRange, "view style settings run to entry " + std::to_string(upper) + ", not 42");
    // Example: a record with upper bound 40 gets entries 0 to 40 copied and 41 and 42 set to
    // "0;2;0"; with upper bound 41 the given entry 41 is overwritten too.
    SafeArray full = SafeArray::Vector(com::VarType::String, kSettingsCount);
    for (int32_t k = 0; k <= upper; ++k) full.Put(k, given.Get(k));
    full.Put(setting::kGravityCoordinates, Variant(kNoCoordinates));
    full.Put(setting::kPressureCoordinates, Variant(kNoCoordinates));
    return Variant(std::move(full));
}

void ViewStyle::ActivateViewStyle(const std::string& StyleName, const Variant& ArViewStyles,
                                  const ObjectPtr& frm_ViewStyleSettings, const int16_t& CountViewStyles,
                                  Variant& ActiveViewStyleSettings) {
    // Only the first CountViewStyles elements are searched; the first one with a matching name
    // replaces the caller's settings through the reference parameter.
    for (int16_t k = 0; k < CountViewStyles; ++k) {
        const Variant& style = ArViewStyles.Array().Get(k);
        if (ViewStyleNameOf(SettingText(style, setting::kStyleName)) == StyleName) {
            ActiveViewStyleSettings = style;
            break;
        }
    }
    // Without a match the form shows what the caller passed.
    const Variant settings = ActiveViewStyleSettings;
    const ObjectPtr& form = frm_ViewStyleSettings;

    ObjectPtr textStyles = Control(form, "cmb_TextStyle");
    std::string textStyle = SettingText(settings, setting::kTextStyle);
    // A negative count from the control is treated as zero, and the count must fit a 16-bit index
    // for the loop below.
    int32_t offered = vb::CLng(vb::CallByName(textStyles, "ListCount", CallType::Get));
    int16_t count = vb::Count16(static_cast<std::size_t>(std::max(offered, 0)));
    bool found = false;
    // The first list entry equal to the setting is selected; the comparison is exact, so a
    // difference in case counts as a miss.
    for (int16_t i = 0; i < count && !found; ++i) {
        if (vb::CStr(vb::CallByName(textStyles, "List", CallType::Get, int32_t{i})) != textStyle) continue;
        vb::CallByName(textStyles, "ListIndex", CallType::Let, int32_t{i});
        found = true;
    }
    // No entry matched, so the box's text is set to "Standard" instead of selecting a list index.
    if (!found) vb::CallByName(textStyles, "Text", CallType::Let, std::string(kStandard));

    // Val reads the leading number, so "2.5mm" gives 2.5; the format shows one to three decimals:
    // 2.5 becomes "2.5" and 3 becomes "3.0".
    double height = vb::Val(SettingText(settings, setting::kTextHeight));
    vb::CallByName(Control(form, "txt_TextHeight"), "Text", CallType::Let, vb::Format(height, "0.0##"));

    for (int32_t k = setting::kFirstFlag; k < kSettingsCount; ++k) {
        // Only the first ";"-separated item of a flag entry drives its box: "1;2;0" sets Value 1,
        // and the padded coordinate entries "0;2;0" clear their boxes.
        std::vector<std::string> items = vb::Split(SettingText(settings, k), ";");
        vb::Count16(items.size());
        // The box takes the flag's value: a value it does not know (3) is refused by the box.
        double flag = items.empty() ? 0 : vb::Val(items[0]);
        vb::CallByName(Control(form, kFlagCheckBoxes[static_cast<std::size_t>(k - setting::kFirstFlag)]), "Value",
                       CallType::Let, flag);
    }

    // "Standard" can be neither deleted nor renamed.
    bool editable = vb::CStr(vb::CallByName(Control(form, "cmb_StyleName"), "Text", CallType::Get)) != kStandard;
    // What is compared is the name box's current text, not StyleName, so the buttons follow
    // whatever the form shows.
    vb::CallByName(Control(form, "cmd_DeleteStyle"), "Enabled", CallType::Let, editable);
    vb::CallByName(Control(form, "cmd_RenameStyle"), "Enabled", CallType::Let, editable);
}

void ViewStyle::CreateViewStyle(acad::AcadDocument& AcadActiveDocument, const Variant& ArParameters) {
    // Validation comes before the record is read or any layer is unlocked, so refused settings
    // leave the drawing untouched.
    std::vector<std::string> settings = NewStyleSettings(ArParameters);
    ProjectRecord record = ProjectRecord::Read(AcadActiveDocument);
    // An identifier appended to a list without its first two items would be read as one of them.
    std::vector<std::string> list = ViewStyleItems(record);

    // Layers stay unlocked for the whole creation; Restore is reached only once both the point's
    // record and the list have been written.
    UnlockedLayersGuard unlocked(*general_, AcadActiveDocument);
    auto point = AcadActiveDocument.ModelSpace()->AddPoint({0, 0, 0});
    try {
        point->SetLayer("0");
        point->SetVisible(false);
        // Entry 0 is written with group code 1001, the extended-data application name, and entries
        // 1 to 42 with code 1000, extended-data strings.
        std::vector<int16_t> codes(kSettingsCount, 1000);
        codes[setting::kApplication] = 1001;
        ElementRecord::Create(point, std::move(codes), std::vector<Variant>(settings.begin(), settings.end())).Write();
        // Rebuilt from the items, so that a last identifier without its ";" is not glued to the new one.
        list.push_back(IdText(*point));
        record.Set(project_entry::kViewStyles, Variant(refs::TrailingList(list)));
        record.Write();
    } catch (...) {
        // No point that the list does not name.
        try {
            point->Delete();
        } catch (const com::Error&) {
        }
        // Errors from the deletion are swallowed so that the original failure, not the cleanup's,
        // reaches the caller.
        throw;
    }
    unlocked.Restore();
}

void ViewStyle::ChangeNetworkVisibility(acad::AcadDocument& AcadActiveDocument, const std::string& NetName,
                                        const int16_t& Action) {
    auto set = general_->GetNetworkSet(AcadActiveDocument, NetName, int16_t{0});
    // Any Action other than 0 or 1 leaves the drawing unchanged without raising.
    if (Action != 0 && Action != 1) return;
    // All of the network or none of it: its layers may be locked.
    UnlockedLayersGuard unlocked(*general_, AcadActiveDocument);
    const int32_t count = set->Count();
    // Visible is true only for Action 1, and every member of the set gets the same value.
    for (int32_t i = 0; i < count; ++i) set->Item(i)->SetVisible(Action == 1);
    unlocked.Restore();
}

void ViewStyle::UpdateViewStylePoints(acad::AcadDocument& AcadActiveDocument, const Variant& ArViewStyles,
                                      const int16_t& CountViewStyles) {
    // Everything is checked before the first point goes, so that a refused call leaves the
    // styles as they were.
    if (CountViewStyles < 0)
        Raise(ErrorCode::InvalidProcedureCall, "view style count " + std::to_string(CountViewStyles));
    ProjectRecord record = ProjectRecord::Read(AcadActiveDocument);
    std::vector<std::string> list = ViewStyleItems(record);
    if (CountViewStyles > 0) {
        const SafeArray& styles = ArViewStyles.Array();
        // Example: a count of 3 with an array of upper bound 1 raises "3 view styles announced, 2
        // given"; elements beyond the count are ignored.
        if (styles.UBound() < CountViewStyles - 1)
            Raise(ErrorCode::SubscriptOutOfRange, std::to_string(CountViewStyles) + " view styles announced, " +
                                                      std::to_string(styles.UBound() + 1) + " given");
        // The checked settings are discarded here; CreateViewStyle checks them again when it
        // builds each point.
        for (int16_t k = 0; k < CountViewStyles; ++k) NewStyleSettings(styles.Get(k));
    }
    std::vector<std::shared_ptr<acad::AcadEntity>> points;
    // An identifier whose object is gone is skipped, but a live object that is not a view-style
    // point entity stops the call before anything is deleted.
    for (std::size_t i = view_style_item::kFirstPoint; i < list.size(); ++i) {
        auto object = ObjectFromIdIfAlive(AcadActiveDocument, list[i]);
        if (!object) continue;  // gone already
        RequireElementType(ElementRecord::Read(object), {element_type::kViewStylePoint}, "a view-style point");
        auto point = std::dynamic_pointer_cast<acad::AcadEntity>(object);
        if (!point) Raise(ErrorCode::TypeMismatch, "view-style point " + list[i] + " is no entity");
        points.push_back(point);
    }

    UnlockedLayersGuard unlocked(*general_, AcadActiveDocument);
    for (const auto& point : points)
        if (!point->Erased()) point->Delete();  // an identifier listed twice
    // The list is cut back to its two leading items before the points are recreated, because each
    // CreateViewStyle appends its identifier to the list it reads.
    record.Set(project_entry::kViewStyles,
               Variant(refs::TrailingList({list[view_style_item::kActiveStyle], list[view_style_item::kVisibility]})));
    record.Write();
    // Each call reads and rewrites the project record itself, so the identifiers are appended in
    // array order.
    for (int16_t k = 0; k < CountViewStyles; ++k) CreateViewStyle(AcadActiveDocument, ArViewStyles.Array().Get(k));
    unlocked.Restore();
}

void ViewStyle::UpdateMoSpaceXdataForViewStyle(acad::AcadDocument& AcadActiveDocument,
                                               const std::string& ActiveViewStyleName,
                                               const std::string& FinalNetworksVisibility) {
    // Both values become items of the separated list, where a separator would split them into
    // extra items and shift the point identifiers.
    refs::RefuseSeparator(ActiveViewStyleName, "the active view style name");
    refs::RefuseSeparator(FinalNetworksVisibility, "the network visibility string");
    ProjectRecord record = ProjectRecord::Read(AcadActiveDocument);
    std::vector<std::string> list = ViewStyleItems(record);
    // Only the two leading items change; the style points' identifiers are written back as they
    // were.
    list[view_style_item::kActiveStyle] = ActiveViewStyleName;
    list[view_style_item::kVisibility] = FinalNetworksVisibility;
    record.Set(project_entry::kViewStyles, Variant(refs::TrailingList(list)));
    record.Write();
}

}  // namespace fluvanet
