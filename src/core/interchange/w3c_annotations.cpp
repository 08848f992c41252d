#include "core/interchange/w3c_annotations.h"

#include "core/json/json_read.h"

#include <nlohmann/json.hpp>

namespace kestrova {

namespace {
using Json = nlohmann::ordered_json;

std::string utf8(const QString& s)
{
    return s.toStdString();
}

Json targetOf(const NoteRecord& record, const QuoteRecord* quote)
{
    Json target = {{"type", "SpecificResource"}, {"source", utf8(record.address)}};
    if (!record.title.isEmpty())
        target["dcterms:title"] = utf8(record.title);
    if (quote) {
        Json selector = {{"type", "TextQuoteSelector"}, {"exact", utf8(quote->exact)}};
        if (!quote->prefix.isEmpty())
            selector["prefix"] = utf8(quote->prefix);
        if (!quote->suffix.isEmpty())
            selector["suffix"] = utf8(quote->suffix);
        target["selector"] = selector;
    }
    return target;
}

Json annotationOf(const NoteRecord& record)
{
    Json annotation = {{"id", "urn:kestrova:note:" + utf8(record.id)}, {"type", "Annotation"},
                       {"motivation", "commenting"}};
    if (record.created.isValid())
        annotation["created"] = utf8(record.created.toOffsetFromUtc(record.created.offsetFromUtc()).toString(Qt::ISODate));
    Json body = Json::array();
    body.push_back({{"type", "TextualBody"}, {"purpose", "commenting"}, {"format", "text/markdown"},
                    {"value", utf8(record.text)}});
    for (const QString& tag : record.tags)
        body.push_back({{"type", "TextualBody"}, {"purpose", "tagging"}, {"value", utf8(tag)}});
    annotation["body"] = body;
    if (record.quotes.empty()) {
        annotation["target"] = targetOf(record, nullptr);
    } else {
        Json targets = Json::array();
        for (const QuoteRecord& quote : record.quotes)
            targets.push_back(targetOf(record, &quote));
        annotation["target"] = targets.size() == 1 ? targets.front() : targets;
    }
    return annotation;
}
} // namespace

QByteArray notesAsW3c(const std::vector<NoteRecord>& records, const QString& label)
{
    Json items = Json::array();
    for (const NoteRecord& record : records)
        items.push_back(annotationOf(record));
    Json collection = {
        {"@context", Json::array({"http://www.w3.org/ns/anno.jsonld", {{"dcterms", "http://purl.org/dc/terms/"}}})},
        {"type", "AnnotationCollection"},
        {"label", utf8(label)},
        {"total", records.size()},
        {"first", {{"type", "AnnotationPage"}, {"startIndex", 0}, {"items", items}}}};
    return QByteArray::fromStdString(collection.dump(2, ' ', false, nlohmann::json::error_handler_t::replace)) + '\n';
}

} // namespace kestrova
