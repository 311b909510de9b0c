/*
 * Keeps an XML document as a tree of nodes, walked with a cursor of three parts: the parent level,
 * the main index in that level and the child index below the main element. Load converts a file to
 * UTF-8 and hands it to SetDoc, which has expat build a new tree; saving goes back through GetDoc
 * and Encode. Searches and edits work relative to the cursor, where -1 means before the first
 * element, so a caller must find an element before reading or changing it. Parsing a document
 * resets the cursor.
 */
#include "ekmarkup.h"

#include <expat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "ekfile.h"
#include "ektextencoding.h"

namespace EKC {

// The unique_ptr links own the tree downwards. A node's address stays fixed when its siblings'
// vector grows or shifts, which lets parent and m_pParent be plain pointers.
struct EKMarkup::Node
{
    std::string name;
    // Pieces of text before, between and after child elements run together here; their places
    // among the children are not kept.
    std::string data;
    std::vector<std::pair<std::string, std::string>> attribs;
    std::vector<std::unique_ptr<Node>> children;
    Node* parent = nullptr;
};

namespace {

// The element that wraps the text while parsing, so that any number of top-level elements
// (and none) parse.
const char kWrapper[] = "ekmarkup-document";

std::string UpperAscii(std::string s)
{
    for (char& c : s)
        c = (char)std::toupper((unsigned char)c);
    return s;
}

// The iconv name for a declared encoding, "" for UTF-8. The Chinese code pages are all read
// and written as their superset GB18030.
std::string CharsetOf(const std::string& declaration)
{
    // Matching in upper case makes a declared gb2312 give GB18030 and a declared utf-8 give the
    // empty string.
    const std::string upper = UpperAscii(declaration);
    const size_t key = upper.find("ENCODING");
    if (key == std::string::npos)
        return std::string();
    size_t pos = upper.find_first_of("\"'", key);
    if (pos == std::string::npos)
        return std::string();
    const size_t end = upper.find(upper[pos], pos + 1);
    if (end == std::string::npos)
        return std::string();
    const std::string name = upper.substr(pos + 1, end - pos - 1);
    if (name.empty() || name == "UTF-8" || name == "UTF8")
        return std::string();
    if (name == "GB2312" || name == "GBK" || name == "GB18030" || name == "CP936")
        return "GB18030";
    return name;
}

// The "<?xml ...?>" at the front of the text (after a byte-order mark and blanks), or "";
// bodyStart receives where the rest of the text begins.
std::string DeclarationOf(const std::string& text, size_t& bodyStart)
{
    size_t pos = 0;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        pos = 3;
    while (pos < text.size() && std::isspace((unsigned char)text[pos]))
        ++pos;
    std::string declaration;
    if (text.compare(pos, 5, "<?xml") == 0)
    {
        // An unterminated declaration stays in the body, and bodyStart then points at its first
        // character.
        const size_t end = text.find("?>", pos);
        if (end != std::string::npos)
        {
            declaration = text.substr(pos, end + 2 - pos);
            pos = end + 2;
        }
    }
    bodyStart = pos;
    return declaration;
}

void TrimBlanks(std::string& s)
{
    size_t b = 0;
    while (b < s.size() && std::isspace((unsigned char)s[b]))
        ++b;
    size_t e = s.size();
    while (e > b && std::isspace((unsigned char)s[e - 1]))
        --e;
    s = s.substr(b, e - b);
}

// Works byte by byte, since the bytes of multi-byte UTF-8 characters are all 0x80 or above and
// match no case.
void Escape(std::string& out, const std::string& text, bool attribute)
{
    for (char c : text)
    {
        switch (c)
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"':
            if (attribute)
                out += "&quot;";
            else
                out += c;
            break;
        default: out += c; break;
        }
    }
}

// The tree walkers take the node type as a parameter because EKMarkup keeps it private.
template <class NodeT>
void Write(std::string& out, const NodeT& node)
{
    out += '<';
    out += node.name;
    for (const auto& attrib : node.attribs)
    {
        out += ' ';
        out += attrib.first;
        out += "=\"";
        Escape(out, attrib.second, true);
        out += '"';
    }
    if (node.data.empty() && node.children.empty())
    {
        out += "/>\n";
        return;
    }
    out += '>';
    Escape(out, node.data, false);
    // Line feeds go only into elements with children, where OnEnd trims them off again: data x
    // with one child collects x and two line feeds when read back, which trims to x. In a leaf
    // they would become part of the data.
    if (!node.children.empty())
    {
        out += '\n';
        for (const auto& child : node.children)
            Write(out, *child);
    }
    out += "</";
    out += node.name;
    out += ">\n";
}

template <class NodeT>
struct ParseState
{
    NodeT* current = nullptr;
    // Open elements including the wrapper: 1 between top-level elements, 2 or more inside one.
    int depth = 0;
};

template <class NodeT>
void XMLCALL OnStart(void* user, const XML_Char* name, const XML_Char** attrs)
{
    auto* state = static_cast<ParseState<NodeT>*>(user);
    if (state->depth++ == 0)
        return; // the wrapper
    auto node = std::make_unique<NodeT>();
    node->name = name;
    for (int i = 0; attrs[i]; i += 2)
        node->attribs.emplace_back(attrs[i], attrs[i + 1]);
    node->parent = state->current;
    NodeT* raw = node.get();
    state->current->children.push_back(std::move(node));
    state->current = raw;
}

template <class NodeT>
void XMLCALL OnEnd(void* user, const XML_Char*)
{
    auto* state = static_cast<ParseState<NodeT>*>(user);
    // The wrapper has no node, so its end must not move current above the root.
    if (--state->depth == 0)
        return;
    NodeT* node = state->current;
    // Blanks between child elements are layout, not data.
    if (!node->children.empty())
        TrimBlanks(node->data);
    state->current = node->parent;
}

// expat may deliver one run of text in several calls and without a terminating zero, so it is
// appended by length. Text at depth 1 lies between top-level elements and is dropped.
template <class NodeT>
void XMLCALL OnText(void* user, const XML_Char* text, int len)
{
    auto* state = static_cast<ParseState<NodeT>*>(user);
    if (state->depth > 1)
        state->current->data.append(text, (size_t)len);
}

} // namespace

EKMarkup::EKMarkup() : m_root(std::make_unique<Node>())
{
    m_pParent = m_root.get();
}

EKMarkup::EKMarkup(const EKString& doc) : EKMarkup()
{
    SetDoc(doc);
}

// Defined here because destroying m_root needs the complete Node.
EKMarkup::~EKMarkup() = default;

void EKMarkup::Clear()
{
    m_root = std::make_unique<Node>();
    m_declaration.clear();
    ResetPos();
}

bool EKMarkup::SetDoc(const EKString& doc)
{
    Clear();
    size_t bodyStart;
    std::string declaration = DeclarationOf(doc.Str(), bodyStart);
    // expat accepts an XML declaration only at the very start of its input, so it is cut off
    // before wrapping and kept as text.
    const std::string wrapped =
        std::string("<") + kWrapper + ">" + doc.Str().substr(bodyStart) + "</" + kWrapper + ">";

    auto root = std::make_unique<Node>();
    ParseState<Node> state;
    state.current = root.get();
    // The text is UTF-8 in memory, whatever the declaration says about the file.
    XML_Parser parser = XML_ParserCreate("UTF-8");
    if (!parser)
        return false;
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(parser, OnStart<Node>, OnEnd<Node>);
    // Comments and processing instructions have no handler, so GetDoc does not return them.
    XML_SetCharacterDataHandler(parser, OnText<Node>);
    const bool ok = XML_Parse(parser, wrapped.data(), (int)wrapped.size(), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    if (!ok)
        return false;
    // Only a fully parsed tree replaces m_root. ResetPos must follow, because m_pParent still
    // points to the old root.
    m_root = std::move(root);
    m_declaration = std::move(declaration);
    ResetPos();
    return true;
}

EKString EKMarkup::GetDoc() const
{
    std::string out = m_declaration;
    if (!out.empty() && out.back() != '\n')
        out += '\n';
    for (const auto& child : m_root->children)
        Write(out, *child);
    return EKString(std::move(out));
}

bool EKMarkup::Load(const EKString& path)
{
    Clear();
    std::string bytes;
    if (!EKFile::ReadAll(path, bytes))
        return false;

    size_t bodyStart;
    // The declaration is read from the raw bytes, which works for encodings that keep ASCII
    // characters as they are.
    const std::string charset = CharsetOf(DeclarationOf(bytes, bodyStart));
    if (charset.empty())
        return SetDoc(EKString(std::move(bytes)));
    std::string utf8;
    if (!EKConvertTextEncoding(bytes, charset.c_str(), "UTF-8", utf8))
        return false;
    // The declaration still names the file's encoding after the conversion, and Encode relies on
    // that when saving.
    return SetDoc(EKString(std::move(utf8)));
}

bool EKMarkup::Encode(std::string& bytes) const
{
    bytes = GetDoc().Str();
    const std::string charset = CharsetOf(m_declaration);
    if (charset.empty())
        return true;
    std::string encoded;
    // On failure bytes still holds the UTF-8 text, so callers must check the result first.
    if (!EKConvertTextEncoding(bytes, "UTF-8", charset.c_str(), encoded))
        return false;
    bytes.swap(encoded);
    return true;
}

bool EKMarkup::Save(const EKString& path) const
{
    std::string bytes;
    // Encoding comes before writing, so text that cannot be converted never reaches the file.
    return !path.IsEmpty() && Encode(bytes) && EKFile::WriteReplacing(path, bytes.data(), bytes.size());
}

bool EKMarkup::SaveDisposable(const EKString& path) const
{
    std::string bytes;
    return !path.IsEmpty() && Encode(bytes) && EKFile::WriteDisposable(path, bytes.data(), bytes.size());
}

EKMarkup::Node* EKMarkup::MainNode() const
{
    if (m_nMain < 0 || m_nMain >= (int)m_pParent->children.size())
        return nullptr;
    return m_pParent->children[(size_t)m_nMain].get();
}

EKMarkup::Node* EKMarkup::ChildNode() const
{
    Node* main = MainNode();
    if (!main || m_nChild < 0 || m_nChild >= (int)main->children.size())
        return nullptr;
    return main->children[(size_t)m_nChild].get();
}

bool EKMarkup::FindElem(const EKString& name)
{
    const auto& siblings = m_pParent->children;
    // Starting one past the current element makes repeated calls visit each match once; from -1
    // the first index is 0.
    for (size_t i = (size_t)(m_nMain + 1); i < siblings.size(); ++i)
    {
        if (name.IsEmpty() || siblings[i]->name == name.Str())
        {
            m_nMain = (int)i;
            m_nChild = -1;
            return true;
        }
    }
    return false;
}

bool EKMarkup::FindChildElem(const EKString& name)
{
    // FindElem moves the main position and drops the child position, so both are saved in case the
    // child search fails.
    const int savedMain = m_nMain;
    const int savedChild = m_nChild;
    if (!MainNode() && !FindElem())
        return false;
    const auto& children = MainNode()->children;
    for (size_t i = (size_t)(m_nChild + 1); i < children.size(); ++i)
    {
        if (name.IsEmpty() || children[i]->name == name.Str())
        {
            m_nChild = (int)i;
            return true;
        }
    }
    m_nMain = savedMain;
    m_nChild = savedChild;
    return false;
}

bool EKMarkup::IntoElem()
{
    Node* main = MainNode();
    if (!main)
        return false;
    m_pParent = main;
    // After FindChildElem the found child becomes the main element; without a child position this
    // is -1 and FindElem starts at the first child.
    m_nMain = m_nChild;
    m_nChild = -1;
    return true;
}

bool EKMarkup::OutOfElem()
{
    Node* up = m_pParent->parent;
    if (!up)
        return false;
    int index = 0;
    // Needs no bounds check, because m_pParent is one of its parent's children. The old main
    // position then becomes the child position, the reverse of IntoElem.
    while (up->children[(size_t)index].get() != m_pParent)
        ++index;
    m_nChild = m_nMain;
    m_nMain = index;
    m_pParent = up;
    return true;
}

void EKMarkup::ResetPos()
{
    m_pParent = m_root.get();
    m_nMain = -1;
    m_nChild = -1;
}

void EKMarkup::ResetMainPos()
{
    m_nMain = -1;
    m_nChild = -1;
}

void EKMarkup::ResetChildPos()
{
    m_nChild = -1;
}

EKString EKMarkup::GetTagName() const
{
    const Node* main = MainNode();
    return main ? EKString(main->name) : EKString();
}

EKString EKMarkup::GetData() const
{
    const Node* main = MainNode();
    return main ? EKString(main->data) : EKString();
}

EKString EKMarkup::GetChildData() const
{
    const Node* child = ChildNode();
    return child ? EKString(child->data) : EKString();
}

bool EKMarkup::SetData(const EKString& data)
{
    Node* main = MainNode();
    if (!main || !main->children.empty())
        return false;
    main->data = data.Str();
    return true;
}

bool EKMarkup::AddElem(const EKString& name, const EKString& data)
{
    return x_AddElem(name, data, 0);
}

bool EKMarkup::InsertElem(const EKString& name, const EKString& data)
{
    return x_AddElem(name, data, MNF_INSERT);
}

bool EKMarkup::AddChildElem(const EKString& name, const EKString& data)
{
    return x_AddElem(name, data, MNF_CHILD);
}

bool EKMarkup::x_AddElem(const EKString& name, const EKString& data, int flags)
{
    if (name.IsEmpty())
        return false;
    const bool child = (flags & MNF_CHILD) != 0;
    Node* parent = child ? MainNode() : m_pParent;
    if (!parent)
        return false;
    int& position = child ? m_nChild : m_nMain;
    auto node = std::make_unique<Node>();
    node->name = name.Str();
    node->data = data.Str();
    node->parent = parent;
    size_t index;
    // With position 1 among four elements the new one gets index 2. At -1 it gets index 0 with
    // MNF_INSERT, otherwise index 4, the end.
    if (position >= 0)
        index = (size_t)position + 1;
    else
        index = (flags & MNF_INSERT) ? 0 : parent->children.size();
    parent->children.insert(parent->children.begin() + (std::ptrdiff_t)index, std::move(node));
    position = (int)index;
    if (!child)
        m_nChild = -1;
    return true;
}

bool EKMarkup::RemoveElem()
{
    if (!MainNode())
        return false;
    m_pParent->children.erase(m_pParent->children.begin() + m_nMain);
    // Removing index 2 leaves the position at 1, so the next FindElem starts with the element that
    // moved into index 2.
    --m_nMain;
    m_nChild = -1;
    return true;
}

EKString EKMarkup::GetAttrib(const EKString& name) const
{
    const Node* main = MainNode();
    if (main)
        for (const auto& attrib : main->attribs)
            if (attrib.first == name.Str())
                return EKString(attrib.second);
    return EKString();
}

bool EKMarkup::SetAttrib(const EKString& name, const EKString& value)
{
    Node* main = MainNode();
    if (!main || name.IsEmpty())
        return false;
    // An existing attribute is replaced in place, which keeps the order; a new one goes last.
    for (auto& attrib : main->attribs)
    {
        if (attrib.first == name.Str())
        {
            attrib.second = value.Str();
            return true;
        }
    }
    main->attribs.emplace_back(name.Str(), value.Str());
    return true;
}

EKString EKMarkup::GetAttribName(int index) const
{
    const Node* main = MainNode();
    if (!main || index < 0 || index >= (int)main->attribs.size())
        return EKString();
    return EKString(main->attribs[(size_t)index].first);
}

} // namespace EKC
