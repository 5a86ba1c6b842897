// Dialog templates: what they hold, and the messages a bad one gives.
#include <gtest/gtest.h>

#include <string>

#include "platform/DialogTemplate.h"

namespace pavo {
namespace {

using pf::ControlKind;
using pf::TemplateError;

TEST(Templates, ParseEveryFieldOfTheDocumentedForm) {
    const pf::DialogTemplate t = pf::ParseDialogTemplate(R"({
      "id": 156, "caption": "Axis Configuration", "size": [394, 339],
      "font": {"face": "MS Shell Dlg", "size": 9},
      "controls": [
        {"kind": "combo", "id": 1217, "rect": [190, 7, 90, 12], "items": ["1/1 AB Phase", "CW/CCW"]},
        {"kind": "static", "text": "Encoder Mode :", "rect": [125, 9, 60, 8]},
        {"kind": "edit", "id": 5, "rect": [1, 2, 3, 4],
         "styles": ["hidden", "disabled", "right", "digits", "readonly", "tabstop", "group", "default"]}
      ]})",
                                                         "dialog 156");
    EXPECT_EQ(t.id, 156);
    EXPECT_EQ(t.caption, "Axis Configuration");
    EXPECT_EQ(t.width, 394);
    EXPECT_EQ(t.height, 339);
    EXPECT_EQ(t.pointSize, 9);
    ASSERT_EQ(t.controls.size(), 3u);
    EXPECT_EQ(t.controls[0].kind, ControlKind::Combo);
    EXPECT_EQ(t.controls[0].items, (std::vector<std::string>{"1/1 AB Phase", "CW/CCW"}));
    // The static control gives no id, so the parser must fill in the marker value; the duplicate
    // check relies on telling such controls apart from numbered ones.
    EXPECT_EQ(t.controls[1].id, pf::kNoId);
    EXPECT_EQ(t.controls[1].x, 125);
    EXPECT_EQ(t.controls[1].h, 8);
    // The edit lists eight style names, and together they must fill the low eight bits and set
    // nothing above them. A name that is accepted but dropped would leave a hole in 0xFF.
    EXPECT_EQ(t.controls[2].styles, 0xFFu);
}

// One row of the table below. The name becomes the test's suffix, so it must be unique and hold
// only letters and digits, as GoogleTest demands.
struct BadTemplate {
    const char* name;
    // Pasted into the JSON as it stands, so it needs its own square brackets.
    const char* controls;  // the "controls" list
    // Compared with the whole of what(), so a change of wording in the parser has to be made here
    // as well.
    const char* message;
};

class TemplateErrors : public ::testing::TestWithParam<BadTemplate> {};

TEST_P(TemplateErrors, NameTheTemplateAndTheControl) {
    const BadTemplate& c = GetParam();
    const std::string json =
        std::string(R"({"id": 156, "caption": "x", "size": [10, 10], "controls": )") + c.controls +
        "}";
    // The text has to be read from the exception, which EXPECT_THROW cannot do. An exception of
    // another type is not caught here and fails the test through GoogleTest.
    try {
        pf::ParseDialogTemplate(json, "dialog 156");
        FAIL() << "accepted";
    } catch (const TemplateError& e) {
        EXPECT_EQ(std::string(e.what()), c.message);
    }
}

// Each row breaks one rule, and the message names the control by its id. Where there is none, the
// position counted from 1 stands in, as in "control #1 (no id)". The icon and bitmap rows hold
// only as long as no resource is numbered 999 or 998.
INSTANTIATE_TEST_SUITE_P(
    Bad, TemplateErrors,
    ::testing::Values(
        BadTemplate{"UnknownKind", R"([{"kind": "slider", "id": 7, "rect": [0, 0, 1, 1]}])",
                    "dialog 156, control 7: unknown kind \"slider\""},
        BadTemplate{"UnknownStyle",
                    R"([{"kind": "edit", "id": 8, "rect": [0, 0, 1, 1], "styles": ["bold"]}])",
                    "dialog 156, control 8: unknown style \"bold\""},
        BadTemplate{"DuplicateId",
                    R"([{"kind": "edit", "id": 8, "rect": [0, 0, 1, 1]},
                        {"kind": "button", "id": 8, "rect": [0, 0, 1, 1]}])",
                    "dialog 156, control 8: duplicate id"},
        BadTemplate{"MissingIcon",
                    R"([{"kind": "icon", "id": 1029, "icon": 999, "rect": [0, 0, 1, 1]}])",
                    "dialog 156, control 1029: no icon 999"},
        BadTemplate{"MissingBitmap",
                    R"([{"kind": "picture", "bitmap": 998, "rect": [0, 0, 1, 1]}])",
                    "dialog 156, control #1 (no id): no bitmap 998"},
        BadTemplate{"NoRect", R"([{"kind": "edit", "id": 3}])", "dialog 156, control 3: no rect"},
        BadTemplate{"ShortRect", R"([{"kind": "edit", "id": 3, "rect": [1, 2, 3]}])",
                    "dialog 156, control 3: \"rect\" must hold 4 numbers"},
        BadTemplate{"MisspelledField",
                    R"([{"kind": "edit", "id": 3, "rect": [1, 2, 3, 4], "style": []}])",
                    "dialog 156, control 3: unknown field \"style\""},
        BadTemplate{"ItemsOutsideACombo",
                    R"([{"kind": "edit", "id": 3, "rect": [1, 2, 3, 4], "items": ["a"]}])",
                    "dialog 156, control 3: only a combo box has items"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two controls without an id share the same marker value, and that must not count as a duplicate.
// The template also leaves out its caption, which is allowed.
TEST(Templates, DuplicatesOfNoIdAreFine) {
    const auto t = pf::ParseDialogTemplate(
        R"({"id": 1, "size": [1, 1], "controls": [
            {"kind": "static", "rect": [0, 0, 1, 1]}, {"kind": "static", "rect": [0, 0, 1, 1]}]})",
        "dialog 1");
    EXPECT_EQ(t.controls.size(), 2u);
}

TEST(Templates, BrokenDocumentsAreRefusedWithTheTemplatesName) {
    // In order: an unclosed object, a list at the top, a missing id, a negative width, a font size
    // of zero, and a number beyond the range of a double, which ends near 1.8e308.
    for (const char* json : {"{", "[]", R"({"size": [1, 1]})", R"({"id": 1, "size": [-1, 1]})",
                             R"({"id": 1, "size": [1, 1], "font": {"size": 0}})",
                             R"({"id": 1e400, "size": [1, 1]})"}) {
        try {
            pf::ParseDialogTemplate(json, "dialog 42");
            // ADD_FAILURE lets the loop go on to the next document, where FAIL would leave the
            // test at the first one accepted.
            ADD_FAILURE() << json << " accepted";
        } catch (const TemplateError& e) {
            // Only the prefix is checked, so the rest of each message may change freely.
            EXPECT_TRUE(std::string(e.what()).starts_with("dialog 42: ")) << e.what();
        }
    }
}

TEST(Templates, EveryEmbeddedTemplateIsValidAndFoundByNumber) {
    EXPECT_NO_THROW(pf::ValidateResources());
    EXPECT_THROW(pf::FindDialogTemplate(4242), TemplateError);
    for (int id : {102, 156, 158, 160}) {
        // The number a template is looked up by and the id written inside it must agree, or a
        // dialog would open under the wrong id.
        EXPECT_EQ(pf::FindDialogTemplate(id).id, id);
    }
    EXPECT_FALSE(pf::HasImageResource(999));
}

}  // namespace
}  // namespace pavo
