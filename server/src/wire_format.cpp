/*
 * Turns request bodies into the server's records and records back into reply texts, using
 * nlohmann::json. Each parse first bounds nesting with nestingWithin, then parses without
 * exceptions and insists on an object; any failure throws ApiError::notProcessable. Members are
 * then read through Reader, which checks each one's type and, for list elements, prefixes the
 * error with the list name and index. The writers build ordered JSON, so members come out in the
 * order they are assigned, and absent optional texts become JSON null.
 */
#include "wire_format.h"

#include "api_error.h"
#include "timestamp.h"

#include <nlohmann/json.hpp>

namespace kelmora::server {

namespace {

// Requests are only read, so the faster map-based form; replies keep their members in order.
using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Counts nesting outside strings before the parser sees the body, so that a deeply nested body is
// refused instead of exhausting the stack.
bool nestingWithin(const std::string &text, int limit)
{
    // Brackets inside strings do not count: for "[\"[[[\"]" the depth peaks at 1, and a backslash
    // keeps an escaped quote from ending the string.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Checked on each opener, so "[[{}]]" reaches depth 3 and passes with a limit of 16,
            // while 17 nested openers stop the scan at once. Stray closers can push depth below
            // zero; the parser then rejects the body.
            if (++depth > limit) {
                return false;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

Json parseObject(const std::string &body)
{
    // Runs before parsing so the recursive parser never meets a deep body.
    if (!nestingWithin(body, kMaxJsonDepth)) {
        throw ApiError::notProcessable("The body nests too deeply");
    }
    // With no callback and exceptions turned off, a syntax error yields a discarded value rather
    // than a throw.
    Json json = Json::parse(body, nullptr, false);
    if (json.is_discarded()) {
        throw ApiError::notProcessable("The body is not valid JSON");
    }
    if (!json.is_object()) {
        throw ApiError::notProcessable("The body is not a JSON object");
    }
    return json;
}

// Reads the members of one request object. Texts are moved out of the parsed body (each member
// is read once), and the place named in an error ("password_changes[12]: ") is only spelled
// out when there is an error.
class Reader
{
public:
    explicit Reader(Json &object)
        : m_object(object)
    {}
    Reader(Json &object, const char *list, size_t index)
        : m_object(object)
        , m_list(list)
        , m_index(index)
    {}

    // Without allowEmpty, an empty string fails just as a missing member does, though with a
    // different message.
    std::string text(const char *name, bool allowEmpty = true) const
    {
        const auto it = m_object.find(name);
        if (it == m_object.end() || !it->is_string()) {
            fail(name, "must be a text");
        }
        // get_ptr gives the stored string itself, so the move leaves an empty string in the body;
        // Reader's methods are const, but m_object is a reference and can still be changed through
        // it.
        std::string value = std::move(*it->get_ptr<std::string *>());
        if (!allowEmpty && value.empty()) {
            fail(name, "must not be empty");
        }
        return value;
    }

    std::optional<std::string> optionalText(const char *name) const
    {
        const auto it = m_object.find(name);
        if (it == m_object.end() || it->is_null()) {
            return std::nullopt;
        }
        if (!it->is_string()) {
            fail(name, "must be a text or null");
        }
        return std::move(*it->get_ptr<std::string *>());
    }

    bool boolean(const char *name) const
    {
        const auto it = m_object.find(name);
        if (it == m_object.end() || !it->is_boolean()) {
            fail(name, "must be true or false");
        }
        return it->get<bool>();
    }

    // Accepts only integer JSON numbers, so 1.0, true and "1" fail, as does 2.
    bool zeroOrOne(const char *name) const
    {
        const auto it = m_object.find(name);
        if (it == m_object.end() || !it->is_number_integer()) {
            fail(name, "must be the integer 0 or 1");
        }
        const auto value = it->get<int64_t>();
        if (value != 0 && value != 1) {
            fail(name, "must be the integer 0 or 1");
        }
        return value == 1;
    }

    // Validates the type only and returns nothing; a missing member, null or any integer passes.
    void optionalInteger(const char *name) const
    {
        const auto it = m_object.find(name);
        if (it != m_object.end() && !it->is_null() && !it->is_number_integer()) {
            fail(name, "must be an integer");
        }
    }

    // The instant of a time stamp already read from member `name`.
    int64_t instant(const char *name, const std::string &stamp) const
    {
        const auto value = parseTimestamp(stamp);
        if (!value) {
            fail(name, "must be an ISO 8601 time stamp");
        }
        return *value;
    }

    // A missing or null list gives nullptr, which callers treat as an empty list.
    Json *array(const char *name) const
    {
        const auto it = m_object.find(name);
        if (it == m_object.end() || it->is_null()) {
            return nullptr;
        }
        if (!it->is_array()) {
            fail(name, "must be an array");
        }
        return &*it;
    }

private:
    // For a list element this gives e.g. password_changes[12]: "uuid" must not be empty; a
    // top-level Reader leaves off the prefix.
    [[noreturn]] void fail(const char *name, const char *what) const
    {
        std::string where;
        if (m_list) {
            where = std::string(m_list) + "[" + std::to_string(m_index) + "]: ";
        }
        throw ApiError::notProcessable(where + "\"" + name + "\" " + what);
    }

    Json &m_object;
    const char *m_list = nullptr;
    size_t m_index = 0;
};

// Runs before a Reader is made for the element, since Reader calls find on its object.
Json &recordObject(Json &element, const char *list, size_t index)
{
    if (!element.is_object()) {
        throw ApiError::notProcessable(std::string(list) + "[" + std::to_string(index) +
                                       "] must be an object");
    }
    return element;
}

OrderedJson nullable(const std::optional<std::string> &value)
{
    return value ? OrderedJson(*value) : OrderedJson(nullptr);
}

} // namespace

DeviceRegistration parseRegistration(const std::string &body)
{
    // json must outlive the Reader, which holds a reference to it.
    Json json = parseObject(body);
    const Reader in(json);
    DeviceRegistration r;
    // The three key members must be non-empty; device name and OS may be empty but must still be
    // texts.
    r.deviceId = in.text("device_id", false);
    r.masterKeySalt = in.text("master_key_salt", false);
    r.verificationHash = in.text("verification_hash", false);
    r.deviceName = in.text("device_name");
    r.deviceOs = in.text("device_os");
    return r;
}

SyncChanges parseSyncChanges(const std::string &body)
{
    Json json = parseObject(body);
    const Reader in(json);
    SyncChanges changes;
    // The empty text is what the app sends after a reply without a position: start over.
    const std::string since = in.text("last_sync_timestamp");
    if (!since.empty()) {
        // The name is passed again only so a bad stamp is reported against that member.
        changes.sinceMicros = in.instant("last_sync_timestamp", since);
    }

    if (Json *list = in.array("category_changes")) {
        changes.categories.reserve(list->size());
        for (size_t i = 0; i < list->size(); ++i) {
            const Reader r(recordObject((*list)[i], "category_changes", i), "category_changes", i);
            CategoryRecord c;
            // id and icon_name are type-checked but never kept.
            r.optionalInteger("id");
            r.optionalText("icon_name");
            c.uuid = r.text("uuid", false);
            c.name = r.text("name");
            // Categories send is_deleted as the integer 0 or 1, while entries send a JSON boolean.
            c.isDeleted = r.zeroOrOne("is_deleted");
            c.createdAt = r.text("created_at");
            c.updatedAt = r.text("updated_at");
            // The stamp text is kept as sent for echoing back, and its instant is stored
            // alongside.
            c.updatedMicros = r.instant("updated_at", c.updatedAt);
            changes.categories.push_back(std::move(c));
        }
    }
    if (Json *list = in.array("password_changes")) {
        changes.entries.reserve(list->size());
        for (size_t i = 0; i < list->size(); ++i) {
            const Reader r(recordObject((*list)[i], "password_changes", i), "password_changes", i);
            EntryRecord e;
            e.uuid = r.text("uuid", false);
            e.site = r.text("site");
            e.username = r.text("username");
            e.password = r.text("password");
            e.notes = r.optionalText("notes");
            e.url = r.optionalText("url");
            e.isDeleted = r.boolean("is_deleted");
            e.createdAt = r.text("created_at");
            e.updatedAt = r.text("updated_at");
            e.updatedMicros = r.instant("updated_at", e.updatedAt);
            e.categoryUuid = r.optionalText("category_uuid");
            changes.entries.push_back(std::move(e));
        }
    }
    return changes;
}

std::string writeSyncReply(const SyncResult &result)
{
    // Members exactly as the app writes them into its own tables: entries carry only columns of
    // its entries table plus "category_uuid"; "is_deleted" is a JSON boolean in both lists.
    OrderedJson entries = OrderedJson::array();
    for (const EntryRecord &e : result.entries) {
        entries.push_back(OrderedJson{{"uuid", e.uuid},
                                      {"site", e.site},
                                      {"username", e.username},
                                      {"password", e.password},
                                      {"notes", nullable(e.notes)},
                                      {"url", nullable(e.url)},
                                      {"is_deleted", e.isDeleted},
                                      {"created_at", e.createdAt},
                                      {"updated_at", e.updatedAt},
                                      {"category_uuid", nullable(e.categoryUuid)}});
    }
    OrderedJson categories = OrderedJson::array();
    for (const CategoryRecord &c : result.categories) {
        categories.push_back(OrderedJson{{"uuid", c.uuid},
                                         {"name", c.name},
                                         {"is_deleted", c.isDeleted},
                                         {"created_at", c.createdAt},
                                         {"updated_at", c.updatedAt}});
    }
    OrderedJson reply;
    // Assigning to a null ordered_json makes it an object, and members keep this order in the
    // output.
    reply["new_sync_timestamp"] = formatTimestamp(result.syncMicros);
    reply["password_changes"] = std::move(entries);
    reply["category_changes"] = std::move(categories);
    return reply.dump();
}

std::string writeSetupInfo(const Account &account)
{
    OrderedJson reply;
    // A missing salt or hash is written as null.
    reply["master_key_salt"] = nullable(account.masterKeySalt);
    reply["verification_hash"] = nullable(account.verificationHash);
    return reply.dump();
}

std::string writeError(int code, const std::string &message)
{
    OrderedJson error;
    error["code"] = code;
    error["message"] = message;
    OrderedJson reply;
    reply["error"] = std::move(error);
    // Messages may quote member names a client sent; never let bad UTF-8 there break the reply.
    return reply.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

} // namespace kelmora::server
