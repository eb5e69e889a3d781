#include "engine/lua/LuaApiDoc.h"

#include <fstream>

#include <cstdio>

#include <sstream>

#include "engine/lua/LuaClass.h"

namespace bv {

namespace {

// Type names as the language server spells them ("Color (A, B)" of enum messages -> "Color").
std::string docType(const std::string& t) {
    if (t.empty()) return "any";
    size_t paren = t.find(" (");
    return paren == std::string::npos ? t : t.substr(0, paren);
}

void comment(std::ostringstream& out, const std::string& text) {
    if (text.empty()) return;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) out << "---" << line << "\n";
}

std::string paramName(const LuaOverloadDef& ov, size_t i) {
    return i < ov.paramNames.size() ? ov.paramNames[i] : "arg" + std::to_string(i + 1);
}

void writeFunction(std::ostringstream& out, const LuaClassDef& cls, const LuaMemberDef& m) {
    bool method = m.kind == LuaMemberKind::Method;
    comment(out, m.doc);
    const LuaOverloadDef& first = m.overloads.front();
    for (size_t i = 0; i < first.paramTypes.size(); ++i)
        out << "---@param " << paramName(first, i) << " " << docType(first.paramTypes[i]) << "\n";
    if (!first.returnType.empty()) out << "---@return " << docType(first.returnType) << "\n";
    for (size_t k = 1; k < m.overloads.size(); ++k) {
        const LuaOverloadDef& ov = m.overloads[k];
        out << "---@overload fun(";
        bool comma = false;
        if (method) {
            out << "self: " << cls.name;
            comma = true;
        }
        for (size_t i = 0; i < ov.paramTypes.size(); ++i) {
            out << (comma ? ", " : "") << paramName(ov, i) << ": " << docType(ov.paramTypes[i]);
            comma = true;
        }
        out << ")";
        if (!ov.returnType.empty()) out << ": " << docType(ov.returnType);
        out << "\n";
    }
    out << "function " << cls.name << (method ? ":" : ".") << m.name << "(";
    for (size_t i = 0; i < first.paramTypes.size(); ++i) out << (i ? ", " : "") << paramName(first, i);
    out << ") end\n";
}

void writeClass(std::ostringstream& out, const LuaClassDef& cls) {
    comment(out, cls.doc);
    out << "---@class " << cls.name;
    if (std::string base = cls.resolvedBaseName(); !base.empty()) out << " : " << base;
    out << "\n";
    for (const auto& m : cls.members) {
        if (m.kind == LuaMemberKind::Property || m.kind == LuaMemberKind::StaticProperty ||
            m.kind == LuaMemberKind::Value) {
            out << "---@field " << m.name << " " << docType(m.type);
            std::string note = m.doc;
            if (m.kind != LuaMemberKind::Value && !m.setter) note = note.empty() ? "read-only" : note + " (read-only)";
            if (m.kind == LuaMemberKind::StaticProperty) note = note.empty() ? "static" : "static; " + note;
            if (!note.empty()) out << " " << note;
            out << "\n";
        }
    }
    out << cls.name << " = {}\n\n";
    for (const auto& m : cls.members) {
        if ((m.kind == LuaMemberKind::Method || m.kind == LuaMemberKind::Function) && !m.overloads.empty()) {
            writeFunction(out, cls, m);
            out << "\n";
        }
    }
}

}  // namespace

std::string LuaApiAnnotations(const std::vector<const LuaBindingSet*>& sets) {
    std::ostringstream out;
    out << "---@meta\n"
        << "-- Lua API of the Brisvane native layer, generated from the binding lists; do not edit.\n\n";
    for (const LuaBindingSet* set : sets) {
        for (const auto& cls : set->classes()) writeClass(out, cls);
        for (const auto& e : set->enums()) {
            comment(out, e.doc);
            out << "---@enum " << e.name << "\n" << e.name << " = {\n";
            for (const auto& [n, v] : e.values) out << "    " << n << " = " << v << ",\n";
            out << "}\n\n";
        }
        for (const auto& i : set->installers())
            if (!i.annotations.empty()) out << i.annotations << "\n";
    }
    return out.str();
}

int WriteLuaApiFile(const char* tool, const std::string& path, const std::string& text) {
    std::ifstream old(path, std::ios::binary);
    std::ostringstream current;
    if (old) current << old.rdbuf();
    if (old && current.str() == text) return 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", tool, path.c_str());
        return 1;
    }
    return 0;
}

}  // namespace bv
