#pragma once

#include "platform/report/ReportTemplate.h"

#include <QStringList>
#include <functional>

// The attributes of each kind of template element, one table per kind, as the file writes them.
// The same table drives reading a template, writing it back and the designer's property panel, so
// an attribute is spelled, parsed and formatted in one place only.
//
// Reading applies each attribute present to a model that starts from the element's defaults.
// Writing compares, entry by entry, the edited model with the model the original element reads as:
// an attribute whose value did not change stays exactly as it was written (or absent), one that
// changed is written under the spelling it was read from. So a file made elsewhere comes back
// unchanged in everything the operator did not touch.
namespace report {

// What kind of value an attribute holds; the designer picks its editor from it.
enum class AttributeType {
    Text,       // any text
    Number,     // a decimal number; files may write a decimal comma
    Integer,    // a whole number; a set of flags too (Frame.Typ, Font.Style)
    Boolean,    // "True" / "False"
    Color,      // Windows colour number (0x00BBGGRR), also ARGB with the high byte 0xFF and system colours
    Choice,     // one of `choices`
    Binary      // hexadecimal payload: a picture or a rich-text document
};

// The unit of a number as the file writes it; the designer shows it beside the value.
enum class AttributeUnit { None, Pixel, Millimetre, Degree };

template<typename T>
struct AttributeDef {
    // The spellings of the attribute. A new attribute is written as the first; reading takes the
    // first one present; an edited value goes back under the spelling it was read from.
    QStringList names;
    AttributeType type = AttributeType::Text;
    AttributeUnit unit = AttributeUnit::None;
    QString caption;            // the property panel's label
    QStringList choices;        // Choice: the names the file uses
    // The value as the file writes it, and the model set from the file's text.
    std::function<QString(const T &)> get;
    std::function<void(T &, const QString &)> set;

    const QString &name() const { return names.first(); }
};

template<typename T>
using AttributeTable = QList<AttributeDef<T>>;

// The attributes of an object kind, of a band kind and of a report page, in the order the
// property panel lists them. Entries shared by kinds (position, font, frame) come first.
const AttributeTable<ReportObject> &ObjectAttributeTable(ObjectKind kind);
const AttributeTable<Band> &BandAttributeTable(BandKind kind);
const AttributeTable<ReportPageSpec> &PageAttributeTable();

// A new element of the kind before any attribute is applied: the values an absent attribute means.
ReportObject DefaultObject(ObjectKind kind);

// Applies every attribute of `attributes` that the table knows to `model`.
template<typename T>
void ReadAttributes(const AttributeTable<T> &table, const AttributeList &attributes, T &model);

// The attributes to write for `model`: `original` (as read, unknown attributes included) with each
// value that differs between `model` and `asRead` put in; `asRead` is what `original` reads as.
template<typename T>
AttributeList MergeAttributes(const AttributeTable<T> &table, const T &model, const T &asRead,
                              const AttributeList &original);

// The value of one attribute in a list, and whether it is there.
const QString *FindAttribute(const AttributeList &attributes, const QString &name);

} // namespace report
