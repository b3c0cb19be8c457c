// Every component's reflection table against its class: each public field of a kind the tables hold
// (a number, a flag, a text, an enum, a pointer to an object or a component) is in the table, and
// each table entry names a member of the class or of a class it derives from. The classes are read
// from their headers in the source tree; the tables from one component of each class found in every
// scene the game builds, and of the few classes no scene carries.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "menus/ColorChanger.h"
#include "menus/SetGraphics.h"
#include "menus/controllerOnline.h"
#include "platform/component.h"
#include "platform/engine.h"
#include "platform/reflection.h"
#include "platform/scene.h"
#include "platform/scene_build.h"
#include "platform/scene_catalogue.h"
#include "platform/scene_object.h"
#include "race/FlipChecker.h"
#include "race/GhostPlayer.h"
#include "scenes/game_boot.h"
#include "scenes/scene_registry.h"
#include "vehicles/CarRGControl.h"

namespace splitrace::scenes {
namespace {

namespace fs = std::filesystem;

struct Member {
    std::string name;
    std::string type;  // the declaration before the name, spaces collapsed
    bool is_public = false;
};

struct ClassText {
    std::string header;
    bool engine = false;     // in the engine layer's folder
    bool has_table = false;  // declares its own type_info()
    std::vector<std::string> bases;
    std::vector<Member> members;
};

// Comments go, and string and character literals keep only their quotes, so braces in either
// cannot confuse the scan.
std::string code_only(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "//") == 0) {
            while (i < text.size() && text[i] != '\n') ++i;
            out += '\n';
        } else if (text.compare(i, 2, "/*") == 0) {
            i = text.find("*/", i + 2);
            if (i == std::string::npos) break;
            ++i;
        } else if (text[i] == '"' || text[i] == '\'') {
            const char quote = text[i];
            out += quote;
            for (++i; i < text.size() && text[i] != quote; ++i)
                if (text[i] == '\\') ++i;
            out += quote;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string collapse(const std::string& s) {
    std::istringstream words(s);
    std::string word, out;
    while (words >> word) out += (out.empty() ? "" : " ") + word;
    return out;
}

std::string without_template_arguments(const std::string& s) {
    std::string out;
    int depth = 0;
    for (char c : s) {
        if (c == '<') ++depth;
        if (depth == 0) out += c;
        if (c == '>' && depth > 0) --depth;
    }
    return out;
}

bool starts_with_word(const std::string& s, std::string_view word) {
    return s.compare(0, word.size(), word) == 0 && (s.size() == word.size() || !std::isalnum(s[word.size()]));
}

// One top-level statement of a class body: a data member, or nothing.
void read_statement(const std::string& statement, bool is_public, ClassText& into) {
    std::string s = collapse(statement);
    if (s.find("type_info()") != std::string::npos && s.find("override") != std::string::npos) into.has_table = true;
    for (std::string_view skip : {"using", "friend", "static", "enum", "typedef", "template", "struct", "class",
                                  "virtual", "explicit", "operator"})
        if (starts_with_word(s, skip)) return;
    std::string declaration = s.substr(0, s.find_first_of("={"));
    if (without_template_arguments(declaration).find('(') != std::string::npos) return;  // a function
    if (const auto bracket = declaration.find('['); bracket != std::string::npos) declaration.resize(bracket);
    declaration = collapse(declaration);
    std::size_t end = declaration.size();
    std::size_t begin = end;
    while (begin > 0 && (std::isalnum(declaration[begin - 1]) || declaration[begin - 1] == '_')) --begin;
    if (begin == end || begin == 0) return;
    into.members.push_back({declaration.substr(begin), collapse(declaration.substr(0, begin)), is_public});
}

void read_body(const std::string& body, bool public_by_default, ClassText& into) {
    bool is_public = public_by_default;
    int depth = 0;
    std::string statement;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '{') {
            if (depth++ == 0) statement += "{";
            continue;
        }
        if (c == '}') {
            // Back at the top: a function body ends the statement; a brace initializer does not.
            if (--depth == 0 && without_template_arguments(statement).find('(') != std::string::npos) statement.clear();
            continue;
        }
        if (depth > 0) continue;
        if (c == ';') {
            read_statement(statement, is_public, into);
            statement.clear();
            continue;
        }
        if (c == ':' && (i + 1 >= body.size() || body[i + 1] != ':') && (i == 0 || body[i - 1] != ':')) {
            const std::string label = collapse(statement);
            if (label == "public" || label == "protected" || label == "private") {
                is_public = label == "public";
                statement.clear();
                continue;
            }
        }
        statement += c;
    }
}

// Every class or struct with a base, as declared in the headers under `folder`.
void read_headers(const fs::path& folder, std::map<std::string, ClassText>& classes) {
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.path().extension() != ".h") continue;
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        const std::string code = code_only(text.str());
        for (std::size_t at = 0; at < code.size();) {
            const std::size_t cls = code.find("class ", at), str = code.find("struct ", at);
            const std::size_t start = std::min(cls, str);
            if (start == std::string::npos) break;
            at = start + 1;
            if (start > 0 && (std::isalnum(code[start - 1]) || code[start - 1] == '_')) continue;
            const std::size_t open = code.find_first_of("{;(", start);
            if (open == std::string::npos || code[open] != '{') continue;
            const std::string head = collapse(code.substr(start, open - start));
            const auto colon = head.find(" : ");
            if (colon == std::string::npos) continue;
            std::istringstream words(head.substr(0, colon));
            std::string keyword, name;
            words >> keyword >> name;
            // A template's own parameter list ("template <class Camera> class ..."): read on.
            if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") !=
                std::string::npos)
                continue;
            ClassText found{entry.path().filename().string(), entry.path().parent_path().filename() == "platform", false,
                            {}, {}};
            std::istringstream bases(without_template_arguments(head.substr(colon + 3)));
            std::string base;
            while (std::getline(bases, base, ',')) {
                base = collapse(base);
                for (std::string_view access : {"public ", "protected ", "private ", "virtual "})
                    if (base.compare(0, access.size(), access) == 0) base = base.substr(access.size());
                if (const auto scope = base.rfind("::"); scope != std::string::npos) base = base.substr(scope + 2);
                found.bases.push_back(base);
            }
            std::size_t close = open + 1;
            for (int depth = 1; close < code.size() && depth > 0; ++close) {
                if (code[close] == '{') ++depth;
                if (code[close] == '}') --depth;
            }
            read_body(code.substr(open + 1, close - open - 2), keyword == "struct", found);
            classes[name] = std::move(found);
            at = close;
        }
    }
}

// The kinds a table can hold; enums are the ones declared in the headers read.
bool reflectable(const std::string& type, const std::set<std::string>& enums) {
    std::string t = type;
    for (std::string_view qualifier : {"const ", "mutable ", "inline "})
        if (t.compare(0, qualifier.size(), qualifier) == 0) t = t.substr(qualifier.size());
    if (!t.empty() && t.back() == '*') return true;
    if (t == "int" || t == "float" || t == "bool" || t == "std::string") return true;
    const auto scope = t.rfind("::");
    return enums.count(scope == std::string::npos ? t : t.substr(scope + 2)) > 0;
}

std::set<std::string> enums_in(const fs::path& folder) {
    std::set<std::string> enums;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.path().extension() != ".h") continue;
        std::ifstream file(entry.path());
        std::string word, previous, before;
        while (file >> word) {
            if (before == "enum" && previous == "class") enums.insert(word.substr(0, word.find_first_of(":{;")));
            before = previous;
            previous = word;
        }
    }
    return enums;
}

// The engine's components name their fields in the scenes' style: `field_of_view` is "fieldOfView".
std::string scene_style(const std::string& member) {
    std::string out;
    for (std::size_t i = 0; i < member.size(); ++i) {
        if (member[i] == '_' && i + 1 < member.size()) {
            out += static_cast<char>(std::toupper(member[++i]));
        } else {
            out += member[i];
        }
    }
    return out;
}

// Public fields no table holds, each for its reason.
const std::map<std::string, std::string> left_out = {
    {"GetNitroAd.rewardBasedVideo", "the ad service's video, which the component takes itself when it wakes"},
    {"TryACarAdP2.CarSelectorP1", "player 2's trial confirms on CarSelectorP2"},
    {"Widget.blocks_presses", "a plain widget, the engine's base of the others, carries no table of its own"},
};

// Table entries named otherwise than their member, as the scenes name them.
const std::map<std::string, std::string> named_otherwise = {
    {"Button.interactable", "pressable"},
    {"AudioSource.isPlaying", "playing_"},
};

// The class's own name, without its namespaces.
std::string class_of(const platform::Component& c) {
    int status = 0;
    char* text = abi::__cxa_demangle(typeid(c).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && text ? text : typeid(c).name();
    std::free(text);
    name = without_template_arguments(name);
    if (const auto scope = name.rfind("::"); scope != std::string::npos) name = name.substr(scope + 2);
    return name;
}

// One table per class of component, from every scene the game builds.
std::map<std::string, const platform::TypeInfo*> tables_in_every_scene() {
    std::map<std::string, const platform::TypeInfo*> tables;
    platform::Engine engine(platform::open_memory_settings_store(), 7);
    engine.log().set_echo(false);
    install_game(engine);
    const platform::SceneCatalogue catalogue = game_scene_catalogue();
    for (const platform::SceneEntry& entry : catalogue.entries()) {
        auto build = entry.builder(engine, entry);
        while (!build->step()) {}
        const auto scene = build->take();
        scene->for_each_object([&](platform::SceneObject& o) {
            for (const auto& c : o.components()) tables.emplace(class_of(*c), &c->type_info());
        });
    }
    // The components no scene of the game carries.
    auto scene = engine.make_scene("Spare parts");
    platform::SceneObject& spare = scene->add_object("Spare");
    for (platform::Component* c : std::initializer_list<platform::Component*>{
             &spare.add<menus::ColorChanger>(), &spare.add<race::FlipChecker>(), &spare.add<menus::SetGraphics>(),
             &spare.add<menus::controllerOnline>(), &spare.add<race::GhostPlayer>(), &spare.add<vehicles::CarRGControl>()})
        tables.emplace(class_of(*c), &c->type_info());
    return tables;
}

TEST(ReflectionTables, EachTableHoldsItsClassesPublicFieldsAndOnlyItsMembers) {
    const fs::path src = SPLITRACE_SOURCE_DIR;
    std::map<std::string, ClassText> classes;
    read_headers(src, classes);
    const std::set<std::string> enums = enums_in(src);
    const auto tables = tables_in_every_scene();
    for (const auto& [name, text] : classes)
        EXPECT_TRUE(!text.has_table || tables.count(name)) << name << " (" << text.header << ") has a table that no "
                                                           << "scene carries: add one to the spare parts";

    for (const auto& [class_name, table] : tables) {
        SCOPED_TRACE(class_name);
        const auto found = classes.find(class_name);
        if (found == classes.end()) {
            ADD_FAILURE() << class_name << ": no header declares the class under the name its table gives";
            continue;
        }
        // The class and the classes it derives from, nearest first.
        std::vector<const ClassText*> line{&found->second};
        for (std::size_t i = 0; i < line.size(); ++i)
            for (const std::string& base : line[i]->bases)
                if (const auto b = classes.find(base); b != classes.end()) line.push_back(&b->second);

        const std::string prefix = class_name + ".";
        std::set<std::string> in_table;
        for (const platform::FieldInfo& f : table->fields()) in_table.insert(f.name);
        std::set<std::string> members;
        for (const ClassText* c : line) {
            for (const Member& m : c->members) {
                members.insert(m.name);
                members.insert(scene_style(m.name));
                // Only the class's own fields and those of game classes: the engine's base classes
                // (Component, Widget, Drive) keep theirs out of the tables of what derives from them.
                const bool own = c == line.front() || !c->engine;
                if (!own || !m.is_public || !reflectable(m.type, enums)) continue;
                if (in_table.count(m.name) || in_table.count(scene_style(m.name))) continue;
                if (std::any_of(named_otherwise.begin(), named_otherwise.end(), [&prefix, &m](const auto& n) {
                        return n.first.starts_with(prefix) && n.second == m.name;
                    }))
                    continue;
                if (left_out.count(class_name + "." + m.name)) continue;
                ADD_FAILURE() << class_name << " (" << c->header << "): public field " << m.type << " " << m.name
                              << " is missing from its reflection table";
            }
        }
        for (const std::string& name : in_table) {
            const auto other = named_otherwise.find(class_name + "." + name);
            // "offset.x": one axis of the field "offset".
            const std::string member = other == named_otherwise.end() ? name.substr(0, name.find('.')) : other->second;
            EXPECT_TRUE(members.count(member) > 0) << class_name << ": table entry \"" << name
                                                   << "\" names no member of the class";
        }
    }
}

}  // namespace
}  // namespace splitrace::scenes
