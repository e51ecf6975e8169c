// A single pass over an SVG's tags: references, entities and the size of the drawing once <use> expands.
#include "codecs/svg_vetting.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessarine::codecs {

namespace {

using View = std::string_view;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

View trimmed(View text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

bool startsWithNoCase(View text, View prefix)
{
    return text.size() >= prefix.size()
        && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a))
                   == std::tolower(static_cast<unsigned char>(b));
           });
}

// Whether the renderer may follow a reference: to a fragment of this document, or raster data inline. An
// inline SVG is refused too, since it would be parsed without these checks.
bool isInside(View reference)
{
    reference = trimmed(reference);
    if (reference.empty() || reference.front() == '#')
        return true;
    return startsWithNoCase(reference, "data:") && !startsWithNoCase(reference, "data:image/svg");
}

bool endsWithName(View name, View local)
{
    return name == local
        || (name.size() > local.size() && name.ends_with(local)
            && name[name.size() - local.size() - 1] == ':');
}

// Every url(...) in the text, in attributes and style sheets alike, must stay inside.
std::string checkUrls(View text)
{
    if (text.find("@import") != View::npos)
        return "a style sheet imports another file";
    for (auto at = text.find("url("); at != View::npos; at = text.find("url(", at + 4)) {
        View rest = trimmed(text.substr(at + 4, 64));
        if (!rest.empty() && (rest.front() == '"' || rest.front() == '\''))
            rest.remove_prefix(1);
        if (!isInside(rest.substr(0, rest.find_first_of(")\"'"))))
            return "refers to a file or address outside the SVG";
    }
    return {};
}

// Longest entity value accepted: with no entity inside another, each reference adds at most this much.
constexpr std::size_t kMaxEntityValue = 1024;

// Drawing programs declare a few entities for namespaces; only plain text is accepted as their value, so a
// reference expands once and by little. A value naming another entity (the billion-laughs expansion), an
// external one (a file or address) or a parameter entity is refused.
std::string checkEntities(View text)
{
    for (auto at = text.find("<!ENTITY"); at != View::npos; at = text.find("<!ENTITY", at + 8)) {
        View rest = text.substr(at + 8);
        const auto firstQuote = rest.find_first_of("\"'");
        const auto close = rest.find('>');
        if (firstQuote == View::npos || close < firstQuote)
            return "declares an external entity";
        const View head = trimmed(rest.substr(0, firstQuote));
        if (head.starts_with('%'))
            return "declares a parameter entity";
        if (head.find("SYSTEM") != View::npos || head.find("PUBLIC") != View::npos)
            return "declares an external entity";
        const auto end = rest.find(rest[firstQuote], firstQuote + 1);
        if (end == View::npos)
            return {}; // not well formed: the parser says so
        const View value = rest.substr(firstQuote + 1, end - firstQuote - 1);
        if (value.find_first_of("&%") != View::npos)
            return "declares entities within entities";
        if (value.size() > kMaxEntityValue)
            return "declares an entity too long";
    }
    return {};
}

struct Element {
    int parent = -1;
    std::vector<int> children;
    View useTarget; // the id a <use> names
};

class Scanner {
public:
    explicit Scanner(View text)
        : m_text(text)
    {
    }

    std::string scan();
    std::string checkExpansion() const;

private:
    std::string startTag();
    std::size_t skipPast(View terminator) const
    {
        const auto end = m_text.find(terminator, m_at);
        return end == View::npos ? m_text.size() : end + terminator.size();
    }

    View m_text;
    std::size_t m_at = 0;
    std::vector<Element> m_elements;
    std::vector<int> m_open;
    std::unordered_map<View, int> m_ids;
};

std::string Scanner::scan()
{
    if (std::string problem = checkEntities(m_text); !problem.empty())
        return problem;
    while ((m_at = m_text.find('<', m_at)) != View::npos) {
        const View here = m_text.substr(m_at);
        if (here.starts_with("<!--"))
            m_at = skipPast("-->");
        else if (here.starts_with("<![CDATA["))
            m_at = skipPast("]]>");
        else if (here.starts_with("<?"))
            m_at = skipPast("?>");
        else if (here.starts_with("<!")) {
            // A document type: its internal subset, if any, ends at "]>"; entities were refused above.
            const auto close = m_text.find('>', m_at);
            const auto bracket = m_text.find('[', m_at);
            m_at = (bracket != View::npos && bracket < close) ? skipPast("]>") : skipPast(">");
        } else if (here.starts_with("</")) {
            if (!m_open.empty())
                m_open.pop_back();
            m_at = skipPast(">");
        } else if (std::string problem = startTag(); !problem.empty())
            return problem;
    }
    return checkExpansion();
}

// Reads the tag at m_at, records the element and checks its references.
std::string Scanner::startTag()
{
    const auto nameEnd = m_text.find_first_of(" \t\r\n/>", m_at + 1);
    const View name = m_text.substr(m_at + 1, nameEnd - m_at - 1);
    m_at = nameEnd;
    if (endsWithName(name, "include"))
        return "includes another file";
    if (static_cast<long long>(m_elements.size()) >= kMaxSvgElements)
        return "more elements than a drawing may hold";
    const int index = static_cast<int>(m_elements.size());
    Element element;
    element.parent = m_open.empty() ? -1 : m_open.back();
    std::optional<View> id; // recorded with the element, so that no id names an element never recorded
    bool selfClosing = false;
    while (m_at < m_text.size()) {
        const char c = m_text[m_at];
        if (isSpace(c)) {
            ++m_at;
            continue;
        }
        if (c == '>') {
            ++m_at;
            break;
        }
        if (c == '/') {
            selfClosing = true;
            ++m_at;
            continue;
        }
        const auto equals = m_text.find('=', m_at);
        if (equals == View::npos)
            return {}; // not well formed: the parser says so
        const View attribute = trimmed(m_text.substr(m_at, equals - m_at));
        const auto open = m_text.find_first_of("\"'", equals);
        if (open == View::npos)
            return {};
        const auto close = m_text.find(m_text[open], open + 1);
        if (close == View::npos)
            return {};
        const View value = m_text.substr(open + 1, close - open - 1);
        m_at = close + 1;
        if (attribute == "id")
            id = value;
        if (endsWithName(attribute, "href")) {
            if (!isInside(value))
                return "refers to a file or address outside the SVG";
            if (endsWithName(name, "use") && trimmed(value).starts_with('#'))
                element.useTarget = trimmed(value).substr(1);
        }
    }
    if (element.parent >= 0)
        m_elements[static_cast<std::size_t>(element.parent)].children.push_back(index);
    m_elements.push_back(std::move(element));
    if (id)
        m_ids.emplace(*id, index);
    if (!selfClosing) {
        if (static_cast<int>(m_open.size()) >= kMaxSvgDepth)
            return "nested deeper than a drawing may be";
        m_open.push_back(index);
    }
    return {};
}

// How many elements are drawn once every <use> stands for a copy of what it names: counted bottom-up
// without recursion (a chain of <use> may be as long as the file), stopping at the limit.
std::string Scanner::checkExpansion() const
{
    constexpr long long kOver = kMaxSvgElements + 1;
    enum class State : unsigned char { New, Open, Done };
    std::vector<State> state(m_elements.size(), State::New);
    std::vector<long long> count(m_elements.size(), 0);
    const auto target = [&](const Element& element) -> int {
        if (element.useTarget.empty())
            return -1;
        const auto found = m_ids.find(element.useTarget);
        return found == m_ids.end() ? -1 : found->second;
    };
    long long total = 0;
    for (std::size_t root = 0; root < m_elements.size(); ++root) {
        if (m_elements[root].parent >= 0 || state[root] == State::Done)
            continue;
        std::vector<int> stack { static_cast<int>(root) };
        while (!stack.empty()) {
            const auto at = static_cast<std::size_t>(stack.back());
            const Element& element = m_elements[at];
            if (state[at] == State::New) {
                state[at] = State::Open;
                for (const int child : element.children)
                    stack.push_back(child);
                if (const int named = target(element); named >= 0) {
                    if (state[static_cast<std::size_t>(named)] == State::Open)
                        return "a <use> refers to itself";
                    stack.push_back(named);
                }
                continue;
            }
            stack.pop_back();
            if (state[at] == State::Done)
                continue;
            long long sum = 1;
            for (const int child : element.children)
                sum += count[static_cast<std::size_t>(child)];
            if (const int named = target(element); named >= 0)
                sum += count[static_cast<std::size_t>(named)];
            count[at] = std::min(sum, kOver);
            state[at] = State::Done;
        }
        total = std::min(total + count[root], kOver);
    }
    return total > kMaxSvgElements ? "more elements than a drawing may hold once <use> is expanded"
                                   : std::string();
}

} // namespace

std::string vetSvgText(std::span<const char> text)
{
    const View view(text.data(), text.size());
    if (text.size() > kMaxSvgBytes)
        return "larger than an SVG we read";
    if (std::string problem = checkUrls(view); !problem.empty())
        return problem;
    Scanner scanner(view);
    return scanner.scan();
}

} // namespace tessarine::codecs
