#include "platform/DialogTemplate.h"

#include <QDir>
#include <QFile>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

namespace pf {

namespace {

using nlohmann::json;

struct StyleName {
    const char* name;
    uint32_t bit;
};
constexpr StyleName kStyles[] = {
    {"hidden", style::Hidden}, {"disabled", style::Disabled}, {"right", style::Right},
    {"digits", style::Digits}, {"readonly", style::ReadOnly}, {"tabstop", style::TabStop},
    {"group", style::Group},   {"default", style::Default},   {"scroll", style::Scroll},
};

struct KindName {
    const char* name;
    ControlKind kind;
};
constexpr KindName kKinds[] = {
    {"edit", ControlKind::Edit},       {"combo", ControlKind::Combo},
    {"button", ControlKind::Button},   {"check", ControlKind::Check},
    {"radio", ControlKind::Radio},     {"group", ControlKind::Group},
    {"static", ControlKind::Static},   {"icon", ControlKind::Icon},
    {"picture", ControlKind::Picture}, {"tree", ControlKind::Tree},
    {"dial", ControlKind::Dial},       {"progress", ControlKind::Progress},
};

// Builds the messages: "dialog 156: ..." and "dialog 156, control 1029: ...".
class Complaint {
public:
    explicit Complaint(std::string_view name) : name_(name) {}
    // The index counts from 0 but the message from 1: index 2 without an id reads "control #3 (no
    // id)".
    void SetControl(int index, int id) {
        control_ = id != kNoId ? "control " + std::to_string(id)
                               : "control #" + std::to_string(index + 1) + " (no id)";
    }
    // Always throws, so the readers can go on after a failed check as if it had passed, without
    // returning a dummy value.
    [[noreturn]] void Fail(const std::string& what) const {
        std::string text = name_;
        if (!control_.empty()) {
            text += ", " + control_;
        }
        throw TemplateError(text + ": " + what);
    }

private:
    std::string name_;
    std::string control_;
};

int ReadInt(const json& value, const char* field, const Complaint& complaint) {
    // A number written with a fraction, even 3.0, is a floating-point value to the JSON library
    // and is refused here.
    if (!value.is_number_integer()) {
        complaint.Fail(std::string("\"") + field + "\" must be a whole number");
    }
    // Taken as 64 bits so that 2147483648 is still seen as too large before the cast to int.
    const auto v = value.get<int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) {
        complaint.Fail(std::string("\"") + field + "\" is out of range");
    }
    return static_cast<int>(v);
}

std::string ReadString(const json& value, const char* field, const Complaint& complaint) {
    if (!value.is_string()) {
        complaint.Fail(std::string("\"") + field + "\" must be a text");
    }
    return value.get<std::string>();
}

// [a, b] or [x, y, w, h]: non-negative whole numbers.
std::vector<int> ReadNumbers(const json& value, const char* field, size_t count,
                             const Complaint& complaint) {
    if (!value.is_array() || value.size() != count) {
        complaint.Fail(std::string("\"") + field + "\" must hold " + std::to_string(count) +
                       " numbers");
    }
    std::vector<int> out;
    for (const json& v : value) {
        const int n = ReadInt(v, field, complaint);
        if (n < 0) {
            complaint.Fail(std::string("\"") + field + "\" may not be negative");
        }
        out.push_back(n);
    }
    return out;
}

// Makes a misspelt optional field an error instead of a silently missing value. "comment" is
// accepted in every object checked here, and its value is not looked at.
void RefuseUnknownFields(const json& object, std::initializer_list<const char*> known,
                         const Complaint& complaint) {
    for (const auto& [key, value] : object.items()) {
        bool found = key == "comment";
        for (const char* k : known) {
            found = found || key == k;
        }
        if (!found) {
            complaint.Fail("unknown field \"" + key + "\"");
        }
    }
}

ControlTemplate ParseControl(const json& item, int index, Complaint& complaint) {
    ControlTemplate control;
    // Until the id has been read, messages name the control by its position; a malformed id is
    // therefore reported that way too.
    complaint.SetControl(index, kNoId);
    if (!item.is_object()) {
        complaint.Fail("a control must be an object");
    }
    if (item.contains("id")) {
        control.id = ReadInt(item["id"], "id", complaint);
        complaint.SetControl(index, control.id);
    }
    RefuseUnknownFields(item, {"kind", "id", "text", "rect", "styles", "items", "icon", "bitmap"},
                        complaint);
    if (!item.contains("kind")) {
        complaint.Fail("no kind");
    }
    const std::string kind = ReadString(item["kind"], "kind", complaint);
    bool knownKind = false;
    for (const KindName& k : kKinds) {
        if (kind == k.name) {
            control.kind = k.kind;
            knownKind = true;
        }
    }
    if (!knownKind) {
        complaint.Fail("unknown kind \"" + kind + "\"");
    }
    if (item.contains("text")) {
        control.text = ReadString(item["text"], "text", complaint);
    }
    if (!item.contains("rect")) {
        complaint.Fail("no rect");
    }
    // ReadNumbers has made sure of exactly four entries, so the indexing below stays in range.
    const std::vector<int> rect = ReadNumbers(item["rect"], "rect", 4, complaint);
    control.x = rect[0];
    control.y = rect[1];
    control.w = rect[2];
    control.h = rect[3];
    if (item.contains("styles")) {
        const json& styles = item["styles"];
        if (!styles.is_array()) {
            complaint.Fail("\"styles\" must be a list");
        }
        for (const json& s : styles) {
            const std::string name = ReadString(s, "styles", complaint);
            bool known = false;
            for (const StyleName& st : kStyles) {
                if (name == st.name) {
                    // Styles are bits that add up, so their order does not matter and a repeated
                    // name has no further effect.
                    control.styles |= st.bit;
                    known = true;
                }
            }
            if (!known) {
                complaint.Fail("unknown style \"" + name + "\"");
            }
        }
    }
    if (item.contains("items")) {
        // Needs control.kind, which is why the kind is read before the fields that depend on it.
        if (control.kind != ControlKind::Combo) {
            complaint.Fail("only a combo box has items");
        }
        const json& items = item["items"];
        if (!items.is_array()) {
            complaint.Fail("\"items\" must be a list");
        }
        for (const json& s : items) {
            control.items.push_back(ReadString(s, "items", complaint));
        }
    }
    // The one image field this kind must have, or nullptr for kinds without an image.
    const char* imageField = control.kind == ControlKind::Icon      ? "icon"
                             : control.kind == ControlKind::Picture ? "bitmap"
                                                                    : nullptr;
    for (const char* field : {"icon", "bitmap"}) {
        // strcmp is non-zero when the names differ: an icon control may have "icon" but not
        // "bitmap", and an edit neither. The nullptr test must come first, as strcmp may not be
        // given a null pointer.
        if (item.contains(field) && (imageField == nullptr || std::strcmp(field, imageField))) {
            complaint.Fail(std::string("\"") + field + "\" does not belong to a " + kind);
        }
    }
    if (imageField != nullptr) {
        if (!item.contains(imageField)) {
            complaint.Fail(std::string("no ") + imageField + " number");
        }
        control.resource = ReadInt(item[imageField], imageField, complaint);
        // Checked while parsing, so a template with a missing image fails on loading and not when
        // the dialog is shown.
        if (!HasImageResource(control.resource)) {
            complaint.Fail(std::string("no ") + imageField + " " +
                           std::to_string(control.resource));
        }
    }
    return control;
}

// A file that cannot be opened gives the same empty result as an empty file; FindDialogTemplate
// reports both as a missing template.
QByteArray ReadResource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

}  // namespace

DialogTemplate ParseDialogTemplate(std::string_view text, std::string_view name) {
    Complaint complaint(name);
    json doc;
    try {
        doc = json::parse(text.begin(), text.end());
    } catch (const json::exception& e) {
        // Any error of the reader, a number too large for a double among them.
        complaint.Fail(std::string("not valid JSON: ") + e.what());
    }
    if (!doc.is_object()) {
        complaint.Fail("a template must be an object");
    }
    RefuseUnknownFields(doc, {"id", "caption", "size", "font", "controls"}, complaint);
    DialogTemplate tmpl;
    if (!doc.contains("id")) {
        complaint.Fail("no id");
    }
    tmpl.id = ReadInt(doc["id"], "id", complaint);
    if (doc.contains("caption")) {
        tmpl.caption = ReadString(doc["caption"], "caption", complaint);
    }
    if (!doc.contains("size")) {
        complaint.Fail("no size");
    }
    const std::vector<int> size = ReadNumbers(doc["size"], "size", 2, complaint);
    tmpl.width = size[0];
    tmpl.height = size[1];
    // The font and each of its two fields are optional; whatever is left out keeps the value a new
    // DialogTemplate starts with.
    if (doc.contains("font")) {
        const json& font = doc["font"];
        if (!font.is_object()) {
            complaint.Fail("\"font\" must be an object");
        }
        RefuseUnknownFields(font, {"face", "size"}, complaint);
        if (font.contains("face")) {
            tmpl.font = ReadString(font["face"], "face", complaint);
        }
        if (font.contains("size")) {
            tmpl.pointSize = ReadInt(font["size"], "size", complaint);
            if (tmpl.pointSize <= 0 || tmpl.pointSize > 72) {
                complaint.Fail("font size " + std::to_string(tmpl.pointSize) + " is unusable");
            }
        }
    }
    // Read last, because the complaint keeps naming the last control: a check of the dialog's own
    // fields after this loop would blame that control.
    if (doc.contains("controls")) {
        const json& controls = doc["controls"];
        if (!controls.is_array()) {
            complaint.Fail("\"controls\" must be a list");
        }
        std::set<int> ids;
        int index = 0;
        for (const json& item : controls) {
            ControlTemplate control = ParseControl(item, index, complaint);
            // Controls without an id are left out of the set, so there may be several of them. The
            // complaint still names the control just parsed, so the message carries the repeated
            // id.
            if (control.id != kNoId && !ids.insert(control.id).second) {
                complaint.Fail("duplicate id");
            }
            tmpl.controls.push_back(std::move(control));
            ++index;
        }
    }
    return tmpl;
}

const DialogTemplate& FindDialogTemplate(int id) {
    // Entries are never removed, and a std::map does not move its elements on insertion, so the
    // returned references stay valid while more templates are loaded. A template that fails throws
    // before it is stored, and the next call tries it again.
    static std::map<int, DialogTemplate> cache;
    if (auto it = cache.find(id); it != cache.end()) {
        return it->second;
    }
    const std::string name = "dialog " + std::to_string(id);
    const QByteArray data = ReadResource(QStringLiteral(":/dialogs/%1.json").arg(id));
    if (data.isEmpty()) {
        throw TemplateError(name + ": no such template");
    }
    DialogTemplate tmpl =
        ParseDialogTemplate(std::string_view(data.constData(), data.size()), name);
    // Keeps the cache key and the template's own id the same: 156.json must hold id 156.
    if (tmpl.id != id) {
        throw TemplateError(name + ": the file holds template " + std::to_string(tmpl.id));
    }
    return cache.emplace(id, std::move(tmpl)).first->second;
}

// Stops at the first bad file by throwing. Templates that pass stay in the cache, so later lookups
// do not parse them again.
void ValidateResources() {
    const QStringList files =
        QDir(QStringLiteral(":/dialogs")).entryList({QStringLiteral("*.json")}, QDir::Files);
    for (const QString& file : files) {
        bool ok = false;
        // Cuts off the five characters of ".json": "156.json" gives 156, while "main.json" leaves
        // ok false.
        const int id = file.chopped(5).toInt(&ok);
        if (!ok) {
            throw TemplateError("dialog resource \"" + file.toStdString() +
                                "\" is not named after its number");
        }
        FindDialogTemplate(id);
    }
}

// Icons and pictures share this one set of numbers. Only the file's existence is tested, not
// whether it can be drawn.
bool HasImageResource(int number) {
    return QFile::exists(QStringLiteral(":/icons/%1.svg").arg(number));
}

}  // namespace pf
