// Lists every source file under a folder over a number of lines, and every function over a number of
// lines, and fails when one is not on the allow-list. A function is a brace block opened outside any
// other function after a parameter list (a lambda's too, at namespace or class level); the lambdas
// inside a function count as its lines. Comments, strings and preprocessor lines are read past, so
// their braces count for nothing. It reads C++ as this project writes it, not every C++ there is.
//
//   source_sizes ROOT [--allow FILE] [--file-lines N] [--function-lines N]
//
// ROOT's files are named as ROOT's last folder and below ("src/app/main.cpp"). The allow-list holds
// one entry a line, "PATH reason" for a file or "PATH:FUNCTION reason" for a function, # for a
// comment; an entry without a reason is refused. Exit status: 0 when every file and function is
// within its limit or allowed, 1 otherwise, 2 on a bad command line or allow-list.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Function {
    std::string name;
    int first_line;
    int lines;
};

// The text with comments, string and character literals and preprocessor lines blanked out, line
// breaks kept, so that braces and lines can be counted.
std::string code_only(const std::string& text) {
    std::string out(text.size(), ' ');
    std::size_t i = 0;
    bool line_start = true;
    const auto keep_breaks = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to && k < text.size(); ++k)
            if (text[k] == '\n') out[k] = '\n';
    };
    while (i < text.size()) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (c == '\n') {
            out[i++] = '\n';
            line_start = true;
            continue;
        }
        if (line_start && c == '#') {  // a preprocessor line, with its continuations
            std::size_t end = i;
            while (end < text.size() && !(text[end] == '\n' && text[end - 1] != '\\')) ++end;
            keep_breaks(i, end);
            i = end;
            continue;
        }
        if (!std::isspace(static_cast<unsigned char>(c))) line_start = false;
        if (c == '/' && next == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && next == '*') {
            const std::size_t end = text.find("*/", i + 2);
            const std::size_t stop = end == std::string::npos ? text.size() : end + 2;
            keep_breaks(i, stop);
            i = stop;
            continue;
        }
        if (c == 'R' && next == '"' && (i == 0 || !std::isalnum(static_cast<unsigned char>(text[i - 1])))) {
            const std::size_t open = text.find('(', i + 2);
            if (open != std::string::npos) {
                const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
                const std::size_t end = text.find(close, open);
                const std::size_t stop = end == std::string::npos ? text.size() : end + close.size();
                keep_breaks(i, stop);
                out[i] = '"';
                out[stop - 1] = '"';
                i = stop;
                continue;
            }
        }
        // A quote after a digit is a digit separator (1'000), not a character literal.
        const bool separator = c == '\'' && i > 0 && std::isxdigit(static_cast<unsigned char>(text[i - 1])) &&
                               std::isxdigit(static_cast<unsigned char>(next));
        if ((c == '"' || c == '\'') && !separator) {
            std::size_t end = i + 1;
            while (end < text.size() && text[end] != c && text[end] != '\n') end += text[end] == '\\' ? 2 : 1;
            out[i] = c;
            if (end < text.size()) out[end] = c;
            i = end + 1;
            continue;
        }
        out[i++] = c;
    }
    return out;
}

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\n") - first + 1);
}

// The head of a block (what stands between the last ';', '{' or '}' and its '{'), one line.
std::string flat(const std::string& head) {
    std::string s;
    for (char c : head) s += c == '\n' || c == '\t' ? ' ' : c;
    return trimmed(s);
}

const std::regex access_label(R"(^(public|private|protected)\s*:\s*)");
const std::regex function_head(
    R"((\)|\])\s*(const|volatile|override|final|noexcept|mutable|&|&&|\s|->\s*[\w:<>,\s\*&]+)*$)");
const std::regex init_list_head(R"(\)\s*(noexcept\s*)?:[^:])");
const std::regex namespace_head(R"((^|\s)(namespace|extern)\b)");
const std::regex class_head(R"((^|\s)(class|struct|union)\b)");

std::string function_name(const std::string& head) {
    const std::size_t paren = head.find('(');
    std::string before = trimmed(head.substr(0, paren));
    if (before.empty() || before.back() == ']' || before.find('[') != std::string::npos) return "(lambda)";
    const std::size_t space = before.find_last_of(" *&>");
    // A name that ends a template argument list (operator<) keeps its whole last word.
    return space == std::string::npos ? before : before.substr(space + 1);
}

std::vector<Function> functions_of(const std::string& code) {
    enum class Kind { Scope, Function, InFunction, HeadInit };
    struct Open {
        Kind kind;
        std::string name;
        int first_line;
    };
    std::vector<Open> open;
    std::vector<Function> found;
    std::string head;
    int head_line = 0;  // the line of the head's first character
    int line = 1;
    for (char c : code) {
        if (c == '\n') ++line;
        const bool in_function = !open.empty() && (open.back().kind == Kind::Function || open.back().kind == Kind::InFunction);
        if (c == '{') {
            if (in_function) {
                open.push_back({Kind::InFunction, {}, 0});
                continue;
            }
            std::string h = std::regex_replace(flat(head), access_label, "");
            const bool braced_init = std::regex_search(h, init_list_head) && !h.empty() &&
                                     (std::isalnum(static_cast<unsigned char>(h.back())) || h.back() == '_' || h.back() == '>');
            if (braced_init) {  // a member's braces in a constructor's initializer list: still its head
                open.push_back({Kind::HeadInit, {}, 0});
                head += '(';
                continue;
            }
            const bool after_init = std::regex_search(h, init_list_head) && !h.empty() && h.back() == '}';
            if (std::regex_search(h, namespace_head) && h.find('(') == std::string::npos) {
                open.push_back({Kind::Scope, {}, 0});
            } else if (after_init || (std::regex_search(h, function_head) && h.find('(') != std::string::npos) ||
                       (!h.empty() && h.back() == ']')) {
                open.push_back({Kind::Function, function_name(h), head_line});
            } else {
                open.push_back({Kind::Scope, {}, 0});  // a class, an enum, an initializer
            }
            head.clear();
            continue;
        }
        if (c == '}') {
            if (open.empty()) continue;
            const Open closing = open.back();
            open.pop_back();
            if (closing.kind == Kind::HeadInit) {
                head += ")}";
                continue;
            }
            if (closing.kind == Kind::Function) found.push_back({closing.name, closing.first_line, line - closing.first_line + 1});
            if (closing.kind != Kind::InFunction) head.clear();
            continue;
        }
        if (in_function) continue;
        if (c == ';' || (c == ',' && !open.empty() && open.back().kind == Kind::Scope && head.find('(') == std::string::npos)) {
            head.clear();
            continue;
        }
        if (trimmed(head).empty() && !std::isspace(static_cast<unsigned char>(c))) {
            head.clear();
            head_line = line;
        }
        head += c;
    }
    return found;
}

struct Allowance {
    std::string reason;
    bool used = false;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    fs::path root;
    fs::path allow_file;
    int file_limit = 600;
    int function_limit = 80;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool has_value = i + 1 < args.size();
        if (args[i] == "--allow" && has_value) allow_file = args[++i];
        else if (args[i] == "--file-lines" && has_value) file_limit = std::atoi(args[++i].c_str());
        else if (args[i] == "--function-lines" && has_value) function_limit = std::atoi(args[++i].c_str());
        else if (root.empty() && args[i].rfind("--", 0) != 0) root = args[i];
        else {
            std::fprintf(stderr, "source_sizes: unknown argument \"%s\"\n", args[i].c_str());
            return 2;
        }
    }
    if (root.empty() || !fs::is_directory(root) || file_limit <= 0 || function_limit <= 0) {
        std::fprintf(stderr, "usage: source_sizes ROOT [--allow FILE] [--file-lines N] [--function-lines N]\n");
        return 2;
    }

    std::map<std::string, Allowance> allowed;
    if (!allow_file.empty()) {
        std::ifstream in(allow_file);
        if (!in) {
            std::fprintf(stderr, "source_sizes: cannot read %s\n", allow_file.string().c_str());
            return 2;
        }
        std::string entry;
        for (int number = 1; std::getline(in, entry); ++number) {
            entry = trimmed(entry);
            if (entry.empty() || entry[0] == '#') continue;
            const std::size_t space = entry.find_first_of(" \t");
            if (space == std::string::npos) {
                std::fprintf(stderr, "source_sizes: %s:%d: \"%s\" gives no reason\n", allow_file.string().c_str(), number,
                             entry.c_str());
                return 2;
            }
            allowed[entry.substr(0, space)] = {trimmed(entry.substr(space)), false};
        }
    }

    std::vector<fs::path> files;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        const std::string extension = item.path().extension().string();
        if (item.is_regular_file() && (extension == ".cpp" || extension == ".h")) files.push_back(item.path());
    }
    std::sort(files.begin(), files.end());

    int over = 0;
    int let_through = 0;
    const auto report = [&](const std::string& key, const std::string& what) {
        const auto allowance = allowed.find(key);
        if (allowance != allowed.end()) {
            allowance->second.used = true;
            ++let_through;
            std::printf("%s (allowed: %s)\n", what.c_str(), allowance->second.reason.c_str());
        } else {
            ++over;
            std::printf("%s\n", what.c_str());
        }
    };
    const fs::path base = root.lexically_normal().parent_path().empty() ? root : root.lexically_normal();
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string content = text.str();
        const std::string name = (base.filename() / fs::relative(file, root)).generic_string();
        int lines = static_cast<int>(std::count(content.begin(), content.end(), '\n'));
        if (!content.empty() && content.back() != '\n') ++lines;
        if (lines > file_limit)
            report(name, name + ": " + std::to_string(lines) + " lines, over " + std::to_string(file_limit));
        for (const Function& f : functions_of(code_only(content)))
            if (f.lines > function_limit)
                report(name + ":" + f.name, name + ":" + std::to_string(f.first_line) + ": " + f.name + ", " +
                                                std::to_string(f.lines) + " lines, over " + std::to_string(function_limit));
    }
    for (const auto& [key, allowance] : allowed)
        if (!allowance.used) std::printf("%s is within its limit now: its allowance can go\n", key.c_str());
    std::printf("%d over the limits and not allowed, %d allowed\n", over, let_through);
    return over == 0 ? 0 : 1;
}
