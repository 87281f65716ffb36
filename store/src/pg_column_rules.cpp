#include "pg_column_rules.h"

#include <initializer_list>
#include <vector>

#include "order_key.h"
#include "text_order.h"

namespace qrvn::pg {

namespace {

// Builds an expression in one form. Literals hold no backslash (written chr(92)), so
// that both forms, whatever standard_conforming_strings says, are the text itself with
// its quotes doubled; they may hold any other character, control characters among them.
class Builder {
public:
    explicit Builder(Form form) : written_(form == Form::Written) {}

    std::string Call(std::string_view function, std::initializer_list<std::string> arguments) const {
        std::string call = written_ ? "pg_catalog." : "";
        call.append(function).append("(");
        for (const std::string& argument : arguments) {
            if (&argument != arguments.begin()) call += ", ";
            call += argument;
        }
        return call + ")";
    }
    std::string Operator(std::string_view name, const std::string& left, const std::string& right) const {
        const std::string shown =
            written_ ? std::string("OPERATOR(pg_catalog.").append(name).append(")") : std::string(name);
        return "(" + left + " " + shown + " " + right + ")";
    }
    std::string And(const std::string& left, const std::string& right) const {
        return "(" + left + " AND " + right + ")";
    }
    std::string Literal(std::string_view text) const {
        std::string literal = "'";
        for (const char c : text) literal.append(c == '\'' ? 2 : 1, c);
        return literal.append(written_ ? "'" : "'::text");
    }
    // A text of characters as a literal, but a backslash, which no literal holds.
    std::string Characters(std::string_view text) const {
        return text == "\\" ? Call("chr", {std::to_string('\\')}) : Literal(text);
    }
    std::string InCollationC(const std::string& text) const {
        return "(" + text + " COLLATE " + (written_ ? "pg_catalog.\"C\"" : "\"C\"") + ")";
    }

private:
    bool written_;
};

// How OrderKey treats each character 1-255 (order_key.h), sorted into the steps of the
// expression (pg_column_rules.h).
struct CharacterKeys {
    std::vector<std::pair<int, std::string>> replaced;  // in code order, with their keys
    std::string translatedFrom;                          // the others from 128 on
    std::string translatedTo;                            // their keys
};

// The key of one character: the key of it followed by a letter (so that a blank counts),
// less the letter's.
std::string KeyOfCharacter(int code) {
    const std::string key = OrderKey(std::string{static_cast<char>(code), 'A'});
    return key.substr(0, key.size() - 1);
}

CharacterKeys SortCharacters() {
    CharacterKeys keys;
    for (int code = 1; code < 256; ++code) {
        const std::string key = KeyOfCharacter(code);
        if (key.size() == 1 && static_cast<unsigned char>(key[0]) == code) continue;  // itself
        if (code >= 'a' && code <= 'z') continue;                                      // upper
        if (key.size() > 1 || key[0] == '\\') {
            keys.replaced.emplace_back(code, key);
        } else {
            keys.translatedFrom += static_cast<char>(code);
            keys.translatedTo += key;
        }
    }
    return keys;
}

const CharacterKeys& Keys() {
    static const CharacterKeys keys = SortCharacters();
    return keys;
}

}  // namespace

std::string OrderKeyExpression(Form form, std::string_view column) {
    const Builder sql(form);
    const std::string value(column);
    const std::string ordered =
        sql.Call("rtrim", {sql.Call("substr", {value, "1", std::to_string(TextOrderLength)}), sql.Literal(" ")});
    std::string key = sql.Call("upper", {sql.InCollationC(ordered)});
    for (const auto& [code, replacement] : Keys().replaced) {
        const std::string character(1, static_cast<char>(code));
        key = sql.Call("replace", {key, sql.Characters(character), sql.Characters(replacement)});
    }
    const std::string high =
        sql.Call("regexp_replace", {value, sql.Literal("[^\x80-\xff]+"), sql.Literal(""), sql.Literal("g")});
    const std::string highKeys =
        sql.Call("translate", {high, sql.Literal(Keys().translatedFrom), sql.Literal(Keys().translatedTo)});
    return sql.Call("translate", {key, high, highKeys});
}

std::string ValueCheck(Form form, std::string_view column, std::size_t width) {
    const Builder sql(form);
    const std::string value(column);
    return "CHECK (" +
           sql.And(sql.Operator("<=", sql.Call("char_length", {value}), std::to_string(width)),
                   sql.Operator("~", value, sql.Literal("^[ -~\xa0-\xff]*$"))) +
           ")";
}

std::string EmptyText(Form form) { return Builder(form).Literal(""); }

std::string DescribedColumnDefinition(std::string_view column, std::size_t width) {
    return "text NOT NULL DEFAULT " + EmptyText(Form::Written) + " " + ValueCheck(Form::Written, column, width);
}

std::string KeyColumnDefinition(std::string_view column) {
    return "text COLLATE pg_catalog.\"C\" NOT NULL GENERATED ALWAYS AS (" + OrderKeyExpression(Form::Written, column) +
           ") STORED";
}

}  // namespace qrvn::pg
