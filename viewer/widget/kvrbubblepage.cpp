/*
 * Turns a feature description into a local web page whose media references point to files on disk.
 * RewriteReferences runs first on the description; WritePage then wraps the result with PageText
 * and puts temp.html and its scripts into one folder. The HTML is parsed only to find the byte
 * ranges of src values, and new addresses are spliced into the original text, so the other markup
 * stays as written. A parser exception or a script that cannot be installed is logged and
 * survived; only an unwritable page makes WritePage fail.
 */
#include "widget/kvrbubblepage.h"

#include "tool/kvrfiletool.h"

#include "ekfile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>
#include <QUrl>

#include <htmlcxx/html/ParserDom.h>

#include <exception>
#include <string>
#include <vector>

namespace KVR {
namespace {

using HtmlTree = tree<htmlcxx::HTML::Node>;

// One attribute value of the document to replace, as a byte range.
struct Edit
{
    // Half-open: begin is the first byte of the value, end the one after its last.
    size_t begin;
    size_t end;
    std::string text;
};

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Setting bit 0x20 lower-cases ASCII letters, so SRC matches too; the length test keeps out names
// such as srcset.
bool NameIsSrc(const std::string& tag, size_t begin, size_t end)
{
    return end - begin == 3 && (tag[begin] | 0x20) == 's' && (tag[begin + 1] | 0x20) == 'r'
           && (tag[begin + 2] | 0x20) == 'c';
}

// The byte range, within the document, of the value of the tag's first src attribute; false
// when it has none. The tag text is the node's own opening tag as it stands in the document.
bool FindSrcValue(const std::string& doc, const htmlcxx::HTML::Node& node, size_t& begin, size_t& end)
{
    const std::string& tag = node.text();
    const size_t base = node.offset();
    // The edit is applied to the document by offset, so a node whose text is not found exactly
    // there is refused. Subtracting base instead of adding it keeps the size test from
    // overflowing.
    if (base > doc.size() || tag.size() > doc.size() - base || doc.compare(base, tag.size(), tag) != 0)
        return false;
    // Steps over the "<" and the tag name.
    size_t i = 1;
    while (i < tag.size() && !IsSpace(tag[i]) && tag[i] != '>' && tag[i] != '/')
        ++i;
    while (i < tag.size()) {
        while (i < tag.size() && (IsSpace(tag[i]) || tag[i] == '/'))
            ++i;
        if (i >= tag.size() || tag[i] == '>')
            return false;
        const size_t nameBegin = i;
        while (i < tag.size() && !IsSpace(tag[i]) && tag[i] != '=' && tag[i] != '>' && tag[i] != '/')
            ++i;
        const size_t nameEnd = i;
        while (i < tag.size() && IsSpace(tag[i]))
            ++i;
        // An attribute without a value, such as controls; i already stands at the next name.
        if (i >= tag.size() || tag[i] != '=')
            continue;
        ++i;
        while (i < tag.size() && IsSpace(tag[i]))
            ++i;
        size_t valueBegin = i;
        size_t valueEnd;
        if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
            // Taking the quoted value whole keeps text like alt="src=x" from being mistaken for an
            // attribute. An unclosed quote ends the search.
            const size_t close = tag.find(tag[i], i + 1);
            if (close == std::string::npos)
                return false;
            valueBegin = i + 1;
            valueEnd = close;
            i = close + 1;
        } else {
            // An unquoted value may contain "/", as in src=a/b.png, so only a space or ">" ends
            // it.
            while (i < tag.size() && !IsSpace(tag[i]) && tag[i] != '>')
                ++i;
            valueEnd = i;
        }
        if (NameIsSrc(tag, nameBegin, nameEnd)) {
            // For <img src="a.png"> at offset 10 the value spans 10 to 15 in the tag, hence 20 to
            // 25 in the document.
            begin = base + valueBegin;
            end = base + valueEnd;
            return true;
        }
    }
    return false;
}

// The first child that is an element, skipping text and comments.
const htmlcxx::HTML::Node* FirstChildElement(const HtmlTree& dom, const HtmlTree::iterator& parent)
{
    for (HtmlTree::sibling_iterator child = dom.begin(parent); child != dom.end(parent); ++child)
        if (child->isTag() && !child->isComment())
            return &*child;
    return nullptr;
}

// The file address a src stands for, or false when it stays as written.
bool ResolveSrc(const std::string& src, const QString& basePath, const QString& kmzDir, std::string& address)
{
    // At least two characters are required before the colon, so a drive path like C:/a.png is not
    // taken for a scheme.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    const QString text = QString::fromUtf8(src.data(), int(src.size()));
    if (text.startsWith(QLatin1String("http")) || text.startsWith(QLatin1String("file:///"))
        || scheme.match(text).hasMatch())
        return false;
    // Decoded first, so that "my%20pic.png" names the real file and its "%" is not encoded a
    // second time below.
    const QString path = QUrl::fromPercentEncoding(src.c_str());
    QString file = path;
    if (!QDir::isAbsolutePath(path)) {
        const bool kmz = KVRFileTool::GetSuffix(basePath).compare(QLatin1String("kmz"), Qt::CaseInsensitive) == 0;
        const QString folder = kmz ? kmzDir : KVRFileTool::GetFileDir(basePath);
        if (folder.isEmpty())
            return false;
        file = folder + QLatin1Char('/') + path;
    }
    // Encoded so that no quote or markup of a folder name can leave the attribute.
    QString url = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
    // Full encoding leaves these two characters alone in a path, so they are replaced by hand.
    url.replace(QLatin1Char('\''), QLatin1String("%27")).replace(QLatin1Char('&'), QLatin1String("&amp;"));
    address = url.toStdString();
    return true;
}

// Appends to the caller's list as it goes, so the edits found before an exception are still
// usable.
void CollectEdits(const std::string& doc, const QString& basePath, const QString& kmzDir, std::vector<Edit>& edits)
{
    htmlcxx::HTML::ParserDom parser;
    const HtmlTree dom = parser.parseTree(doc);
    for (HtmlTree::iterator it = dom.begin(); it != dom.end(); ++it) {
        if (!it->isTag())
            continue;
        const std::string& name = it->tagName();
        if (name != "img" && name != "video" && name != "audio")
            continue;
        size_t begin = 0, end = 0;
        // Covers a missing as well as an empty src. The fallback looks at the first child element
        // only, as in <video><source src="a.mp4"></video>.
        if (!FindSrcValue(doc, *it, begin, end) || begin == end) {
            const htmlcxx::HTML::Node* child = FirstChildElement(dom, it);
            if (!child || child->tagName() != "source" || !FindSrcValue(doc, *child, begin, end))
                continue;
        }
        if (begin == end)
            continue;
        std::string address;
        if (ResolveSrc(doc.substr(begin, end - begin), basePath, kmzDir, address))
            edits.push_back(Edit{begin, end, address});
    }
}

// Each row opens a loop and a handler function that PageText fills and closes, so the braces here
// are unbalanced on purpose.
const char* const kScriptBlocks[4][3] = {
    {"var aImgArray=document.getElementsByTagName(\"img\");", "for(var i=0;i<aImgArray.length;i++){",
     "aImgArray[i].onload = function(){"},
    {"var aVideoArray=document.getElementsByTagName(\"video\");", "for(var i=0;i<aVideoArray.length;i++){",
     "aVideoArray[i].onloadedmetadata = function(){"},
    {"var aAudioArray=document.getElementsByTagName(\"audio\");", "for(var i=0;i<aAudioArray.length;i++){",
     "aAudioArray[i].onloadedmetadata = function(){"},
    {"var aIframeArray=document.getElementsByTagName(\"iframe\");", "for(var i=0;i<aIframeArray.length;i++){",
     "aIframeArray[i].onload = function(){"},
};

// Puts the resource's bytes at path unless the file there already holds them.
bool InstallScript(const QString& resource, const QString& path)
{
    QFile source(resource);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == bytes)
        return true;
    return EKC::EKFile::WriteReplacing(EKC::EKString(path.toUtf8().constData()), bytes.constData(), size_t(bytes.size()));
}

} // namespace

bool KVRBubblePage::RewriteReferences(QString& html, const QString& basePath, const QString& kmzDir)
{
    // The conversion gives UTF-8, so all offsets below count bytes, not QString characters.
    std::string doc = html.toStdString();
    std::vector<Edit> edits;
    bool complete = true;
    try {
        CollectEdits(doc, basePath, kmzDir, edits);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("解析HTML字符串崩溃，请检查。问题数据：%1").arg(html);
        complete = false;
    }
    if (edits.empty())
        return complete;
    // Rebuilt front to back; the ranges come in document order and never overlap.
    std::string out;
    out.reserve(doc.size() + edits.size() * 32);
    size_t next = 0;
    for (const Edit& edit : edits) {
        // Guards the unsigned subtraction below, which would wrap if a range began before the end
        // of the previous one.
        if (edit.begin < next)
            continue;
        out.append(doc, next, edit.begin - next);
        out += edit.text;
        next = edit.end;
    }
    out.append(doc, next, std::string::npos);
    html = QString::fromStdString(out);
    return complete;
}

QString KVRBubblePage::PageText(const QString& html)
{
    // The scripts follow the description because getElementsByTagName finds only elements already
    // parsed. Their "./" addresses require both script files beside temp.html.
    QString text = html + "\n\n";
    text += "<script type=\"text/javascript\" src=\"./qwebchannel.js\"></script>\n";
    text += "<script type=\"text/javascript\" src=\"./imageload.js\"></script>\n\n";
    for (int block = 0; block < 4; ++block) {
        text += "<script type=\"text/javascript\">\n";
        for (const char* line : kScriptBlocks[block])
            text += QLatin1String(line) + QLatin1Char('\n');
        // Calls the handler's action, then closes the function and the loop opened by the row.
        text += "fnLoaded(this);\n}\n}\n</script>\n";
        if (block < 3)
            text += QLatin1Char('\n');
    }
    return text;
}

bool KVRBubblePage::WritePage(const QString& html, const QString& folder, QString& pagePath)
{
    pagePath.clear();
    QDir().mkpath(folder);
    const QString path = folder + "/temp.html";
    // The text goes to a temporary file that replaces temp.html on commit, so a failed write
    // leaves an earlier page intact.
    QSaveFile file(path);
    bool written = false;
    if (file.open(QIODevice::WriteOnly)) {
        QTextStream stream(&file);
        stream.setCodec("UTF-8");
        stream << PageText(html);
        // The stream buffers text; without the flush, commit could run before everything reached
        // the file.
        stream.flush();
        written = stream.status() == QTextStream::Ok && file.commit();
    }
    if (!written) {
        qDebug().noquote() << QStringLiteral("气泡弹框的临时html文件打开失败，请检查文件是否只读");
        return false;
    }
    // A script failure is only logged and the page is still handed out. If the first script fails,
    // the second is not attempted.
    if (!InstallScript(QStringLiteral(":/qtwebchannel/qwebchannel.js"), folder + "/qwebchannel.js")
        || !InstallScript(QStringLiteral(":/webengine/imageload.js"), folder + "/imageload.js"))
        qWarning().noquote() << QStringLiteral("气泡弹框的脚本文件写入失败：") + folder;
    pagePath = path;
    return true;
}

QString KVRBubblePage::Folder()
{
    // No separator is added, so the result relies on m_strAppTempPath ending with one.
    return QString::fromUtf8(EKC::EKFile::m_strAppTempPath.Cstr()) + "webengine";
}

} // namespace KVR
