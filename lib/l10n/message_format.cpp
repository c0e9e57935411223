/*
 * Turns catalogue templates into display text. TemplateParser reads "{name}" placeholders and
 * "{name, plural, …}" choices into a tree of Node values; render walks that tree, substitutes
 * named MessageArgument values and picks each plural case by exact number or by the locale's ICU
 * plural category. formatMessage parses afresh on every call and returns the template unchanged
 * when it has no '{' or fails to parse. messageTemplateShape runs the same parser only to report a
 * template's error and its sorted argument names. The one piece of shared state is
 * PluralRulesCache, a mutex-guarded map holding ICU rules for each locale name.
 */
#include "l10n/message_format.h"

#include <QDebug>
#include <QMutex>
#include <QMutexLocker>

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

struct Node;
using Sequence = std::vector<Node>;

// The selector is "=" followed by digits or one of the keywords accepted by isPluralKeyword; a
// choice that parses without error never repeats a selector.
struct PluralCase
{
    QString selector; // "=0", "=1", ... or a category keyword
    Sequence body;
};

// A failed _placeholder returns a default Node, an empty Literal, which adds no text when rendered
// and no names when collected.
struct Node
{
    enum class Kind
    {
        Literal,
        Argument,
        Plural
    };
    Kind kind = Kind::Literal;
    QString text; // the literal, or the argument's name
    std::vector<PluralCase> cases;
};

// Names are ASCII letters, digits and underscores and cannot start with a digit, so "{1}" fails as
// a placeholder without a name.
bool isNameStart(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool isNameChar(QChar c)
{
    return isNameStart(c) || (c >= u'0' && c <= u'9');
}

bool isPluralKeyword(const QString &selector)
{
    static const QStringList keywords{QStringLiteral("zero"), QStringLiteral("one"),
                                      QStringLiteral("two"),  QStringLiteral("few"),
                                      QStringLiteral("many"), QStringLiteral("other")};
    return keywords.contains(selector);
}

// Recursive-descent reader of the template notation. Templates are the catalogue's own, so a
// malformed one is a fault of the catalogue; the catalogue check reports it by message.
class TemplateParser
{
public:
    explicit TemplateParser(QString source)
        : _s(std::move(source))
    {}

    // Sets *error to the first failure and its offset, or to an empty string on success; the tree
    // comes back either way, cut short at the failure.
    Sequence parse(QString *error)
    {
        Sequence result = _sequence(false);
        if (_error.isEmpty() && _pos != _s.size())
            _fail(QStringLiteral("unexpected '}'"));
        if (error)
            *error = _error;
        return result;
    }

private:
    // Gathers characters into one Literal until a '{' starts a placeholder. Inside a case body it
    // stops at '}' without consuming it, so the caller can tell a closed case from one that ran
    // off the end. Example: "{total} Passwörtern}" yields an Argument, the Literal " Passwörtern",
    // and leaves _pos on the final '}'.
    Sequence _sequence(bool insideCase)
    {
        Sequence out;
        QString literal;
        auto flush = [&] {
            if (!literal.isEmpty()) {
                out.push_back(Node{Node::Kind::Literal, literal, {}});
                literal.clear();
            }
        };
        while (_pos < _s.size() && _error.isEmpty()) {
            const QChar c = _s.at(_pos);
            if (c == u'{') {
                flush();
                out.push_back(_placeholder());
            } else if (c == u'}') {
                if (insideCase)
                    break;
                // A lone closing brace outside any placeholder is just text.
                literal += c;
                ++_pos;
            } else {
                literal += c;
                ++_pos;
            }
        }
        flush();
        return out;
    }

    // Entered with _pos on '{'. Accepts "{name}" or "{name, plural, selector{body} …}" and skips
    // only plain spaces between tokens, not tabs or newlines; any type other than plural after the
    // comma is an error.
    Node _placeholder()
    {
        ++_pos; // '{'
        _skipSpaces();
        const QString name = _name();
        if (name.isEmpty()) {
            _fail(QStringLiteral("placeholder without a name"));
            return {};
        }
        _skipSpaces();
        if (_peek() == u'}') {
            ++_pos;
            return Node{Node::Kind::Argument, name, {}};
        }
        if (_peek() != u',') {
            _fail(QStringLiteral("expected '}' or ',' after {") + name);
            return {};
        }
        ++_pos;
        _skipSpaces();
        if (_name() != QLatin1String("plural")) {
            _fail(QStringLiteral("only plural choices are supported in {") + name);
            return {};
        }
        _skipSpaces();
        if (_peek() != u',') {
            _fail(QStringLiteral("expected ',' after plural"));
            return {};
        }
        ++_pos;
        Node node{Node::Kind::Plural, name, {}};
        // Bodies are parsed recursively, so a case may hold placeholders and further choices.
        while (_error.isEmpty()) {
            _skipSpaces();
            if (_pos >= _s.size()) {
                _fail(QStringLiteral("unterminated plural choice"));
                break;
            }
            if (_peek() == u'}') {
                ++_pos;
                break;
            }
            QString selector;
            if (_peek() == u'=') {
                ++_pos;
                const int start = _pos;
                while (_pos < _s.size() && _s.at(_pos).isDigit())
                    ++_pos;
                if (_pos == start) {
                    _fail(QStringLiteral("'=' without a number"));
                    break;
                }
                selector = QLatin1Char('=') + _s.mid(start, _pos - start);
            } else {
                selector = _name();
                if (!isPluralKeyword(selector)) {
                    _fail(QStringLiteral("unknown plural case '") + selector + QLatin1Char('\''));
                    break;
                }
            }
            _skipSpaces();
            if (_peek() != u'{') {
                _fail(QStringLiteral("expected '{' after ") + selector);
                break;
            }
            ++_pos;
            Sequence body = _sequence(true);
            // Past the end _peek returns a null QChar, so a body that runs off the string fails
            // here.
            if (_peek() != u'}') {
                _fail(QStringLiteral("unterminated case ") + selector);
                break;
            }
            ++_pos;
            for (const PluralCase &existing : node.cases) {
                if (existing.selector == selector)
                    _fail(QStringLiteral("case ") + selector + QStringLiteral(" given twice"));
            }
            node.cases.push_back(PluralCase{selector, std::move(body)});
        }
        // This check means every accepted choice has an "other" case, the last resort in
        // choosePluralCase.
        const bool hasOther = std::any_of(node.cases.begin(), node.cases.end(),
                                          [](const PluralCase &c) { return c.selector == u"other"; });
        if (_error.isEmpty() && !hasOther)
            _fail(QStringLiteral("plural choice on ") + name + QStringLiteral(" without an 'other' case"));
        return node;
    }

    QString _name()
    {
        const int start = _pos;
        if (_pos < _s.size() && isNameStart(_s.at(_pos))) {
            while (_pos < _s.size() && isNameChar(_s.at(_pos)))
                ++_pos;
        }
        return _s.mid(start, _pos - start);
    }

    void _skipSpaces()
    {
        while (_pos < _s.size() && _s.at(_pos) == u' ')
            ++_pos;
    }

    QChar _peek() const { return _pos < _s.size() ? _s.at(_pos) : QChar(); }

    // Only the first message is kept, with the offset where it was detected; later calls while the
    // parse unwinds would describe positions past the cause.
    void _fail(const QString &message)
    {
        if (_error.isEmpty())
            _error = message + QStringLiteral(" at offset ") + QString::number(_pos);
    }

    QString _s;
    int _pos = 0;
    QString _error;
};

// Builds ICU plural rules at most once per locale name and keeps them for the program's life. The
// mutex covers lookup and creation together, so concurrent first calls for one locale build a
// single rule set.
class PluralRulesCache
{
public:
    QString category(const QString &localeName, int n)
    {
        QMutexLocker lock(&_mutex);
        auto it = _rules.find(localeName);
        if (it == _rules.end()) {
            UErrorCode status = U_ZERO_ERROR;
            const QByteArray name = localeName.toLatin1();
            std::unique_ptr<icu::PluralRules> rules(
                icu::PluralRules::forLocale(icu::Locale(name.constData()), status));
            // A failure is stored as null, so that locale answers "other" for every number from
            // then on without retrying.
            if (U_FAILURE(status))
                rules.reset();
            it = _rules.emplace(localeName, std::move(rules)).first;
        }
        if (!it->second)
            return QStringLiteral("other");
        const icu::UnicodeString keyword = it->second->select(static_cast<int32_t>(n));
        // UnicodeString holds UTF-16 code units, the same width as QChar, so its buffer is copied
        // straight into a QString.
        return QString(reinterpret_cast<const QChar *>(keyword.getBuffer()), keyword.length());
    }

private:
    QMutex _mutex;
    std::map<QString, std::unique_ptr<icu::PluralRules>> _rules;
};

PluralRulesCache &pluralRules()
{
    static PluralRulesCache cache;
    return cache;
}

// Linear search; the first matching name wins. The pointer refers to the list's backing array,
// which copies of an initializer_list share, so it stays valid while formatMessage runs.
const MessageArgument *findArgument(std::initializer_list<MessageArgument> arguments, const QString &name)
{
    for (const MessageArgument &argument : arguments) {
        if (name == QLatin1String(argument.name))
            return &argument;
    }
    return nullptr;
}

const PluralCase *findCase(const Node &plural, QStringView selector)
{
    for (const PluralCase &c : plural.cases) {
        if (c.selector == selector)
            return &c;
    }
    return nullptr;
}

// Preference order: exact "=n", then the case named by the locale's category, then "=0" or "=1"
// for the categories "zero" or "one", then "other". Example in French, which puts 0 in "one": a
// choice with only "=1" and "other" and n = 0 finds no "=0" and no "one" case, so it renders the
// "=1" body. The "other" fallback holds because formatMessage renders only error-free parses.
const PluralCase &choosePluralCase(const Node &plural, const QString &localeName, int n)
{
    if (const PluralCase *exact = findCase(plural, QString(QLatin1Char('=') + QString::number(n))))
        return *exact;
    const QString category = pluralCategory(localeName, n);
    if (const PluralCase *byCategory = findCase(plural, category))
        return *byCategory;
    const PluralCase *fallback = nullptr;
    if (category == u"zero")
        fallback = findCase(plural, u"=0");
    else if (category == u"one")
        fallback = findCase(plural, u"=1");
    if (!fallback)
        fallback = findCase(plural, u"other");
    return *fallback; // the parser guarantees an "other" case
}

void render(const Sequence &sequence, const QString &localeName,
            std::initializer_list<MessageArgument> arguments, QString &out)
{
    for (const Node &node : sequence) {
        switch (node.kind) {
        case Node::Kind::Literal:
            out += node.text;
            break;
        case Node::Kind::Argument: {
            const MessageArgument *argument = findArgument(arguments, node.text);
            // An unknown name is written back as "{name}" so the gap stays visible; numbers are
            // printed by QString::number, without locale grouping, so 1000 shows as "1000".
            if (!argument)
                out += QLatin1Char('{') + node.text + QLatin1Char('}');
            else if (argument->isNumber)
                out += QString::number(argument->number);
            else
                out += argument->text;
            break;
        }
        case Node::Kind::Plural: {
            const MessageArgument *argument = findArgument(arguments, node.text);
            // A missing or text argument counts as 0 when choosing the case.
            const int n = argument && argument->isNumber ? argument->number : 0;
            // The body sees the same arguments, so with total = 5, "other{{total} Passwörtern}"
            // gives "5 Passwörtern".
            render(choosePluralCase(node, localeName, n).body, localeName, arguments, out);
            break;
        }
        }
    }
}

// A plural's name goes into both lists, and case bodies are searched too, so names used only
// inside a case are still reported.
void collect(const Sequence &sequence, QStringList &arguments, QStringList &pluralArguments)
{
    for (const Node &node : sequence) {
        if (node.kind == Node::Kind::Argument) {
            arguments << node.text;
        } else if (node.kind == Node::Kind::Plural) {
            arguments << node.text;
            pluralArguments << node.text;
            for (const PluralCase &c : node.cases)
                collect(c.body, arguments, pluralArguments);
        }
    }
}

void sortUnique(QStringList &list)
{
    list.sort();
    list.removeDuplicates();
}

} // namespace

QString formatMessage(const char *messageTemplate, const QString &localeName,
                      std::initializer_list<MessageArgument> arguments)
{
    const QString source = QString::fromUtf8(messageTemplate);
    // Text without '{' needs no parsing; a lone '}' is plain text in any case.
    if (!source.contains(QLatin1Char('{')))
        return source;
    QString error;
    const Sequence parsed = TemplateParser(source).parse(&error);
    if (!error.isEmpty()) {
        qWarning() << "Malformed message template:" << error;
        return source;
    }
    QString out;
    out.reserve(source.size() + 32);
    render(parsed, localeName, arguments, out);
    return out;
}

// Parses without rendering; when shape.error is set, the names come only from the part read before
// the failure.
MessageTemplateShape messageTemplateShape(const char *messageTemplate)
{
    MessageTemplateShape shape;
    const Sequence parsed = TemplateParser(QString::fromUtf8(messageTemplate)).parse(&shape.error);
    collect(parsed, shape.arguments, shape.pluralArguments);
    sortUnique(shape.arguments);
    sortUnique(shape.pluralArguments);
    return shape;
}

// For example, "de" gives "one" for 1 and "other" for 5, following ICU's CLDR rules.
QString pluralCategory(const QString &localeName, int n)
{
    return pluralRules().category(localeName, n);
}
