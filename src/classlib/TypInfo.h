// Published properties by name: the run-time type information helpers.
// Every accessor raises EPropertyError "Unknown property: '%s'" when the
// object's class does not publish the property.
#pragma once

#include <string>
#include <vector>

#include "classlib/System.h"

const TPropInfo* GetPropInfo(const TObject* obj, std::string_view name);
const TPropInfo* GetPropInfo(TClass cls, std::string_view name);
std::vector<const TPropInfo*> GetPropList(const TObject* obj);
bool IsPublishedProp(const TObject* obj, std::string_view name);
TTypeKind PropType(const TObject* obj, std::string_view name);
bool IsStoredProp(const TObject* obj, const TPropInfo* prop);
// True when the property holds its declared default (ordinal kinds), an
// empty text (string kinds) or nil (class kinds).
bool IsDefaultPropValue(const TObject* obj, const TPropInfo* prop);

int64_t GetOrdProp(const TObject* obj, const TPropInfo* prop);
int64_t GetOrdProp(const TObject* obj, std::string_view name);
void SetOrdProp(TObject* obj, const TPropInfo* prop, int64_t value);
void SetOrdProp(TObject* obj, std::string_view name, int64_t value);

// Enumerations by identifier; an unknown identifier raises
// EPropertyConvertError "Invalid property element: %s".
std::string GetEnumProp(const TObject* obj, std::string_view name);
void SetEnumProp(TObject* obj, std::string_view name, std::string_view value);

// Sets as identifiers joined by ",", optionally within brackets.
std::string GetSetProp(const TObject* obj, std::string_view name, bool brackets = false);
void SetSetProp(TObject* obj, std::string_view name, std::string_view value);
std::string SetToString(const TEnumTypeInfo* type, uint64_t bits, bool brackets = false);
uint64_t StringToSet(const TEnumTypeInfo* type, std::string_view value);

// Strings: an ANSI property read as wide is converted from the ANSI code
// page, and the other way round; a char property reads as a one-character text.
AnsiString GetStrProp(const TObject* obj, const TPropInfo* prop);
AnsiString GetStrProp(const TObject* obj, std::string_view name);
void SetStrProp(TObject* obj, const TPropInfo* prop, const AnsiString& value);
void SetStrProp(TObject* obj, std::string_view name, const AnsiString& value);
WideString GetWideStrProp(const TObject* obj, const TPropInfo* prop);
WideString GetWideStrProp(const TObject* obj, std::string_view name);
void SetWideStrProp(TObject* obj, const TPropInfo* prop, const WideString& value);
void SetWideStrProp(TObject* obj, std::string_view name, const WideString& value);


// Objects: with a class given, nullptr when the value is not of that class.
TObject* GetObjectProp(const TObject* obj, const TPropInfo* prop, TClass minClass = nullptr);
TObject* GetObjectProp(const TObject* obj, std::string_view name, TClass minClass = nullptr);
void SetObjectProp(TObject* obj, const TPropInfo* prop, TObject* value);
void SetObjectProp(TObject* obj, std::string_view name, TObject* value);

// Any property's value as text: identifiers for enumerations ("True",
// "taCenter"), "[a,b]" for sets, decimal for integers, the text for strings.
WideString GetPropValueText(const TObject* obj, std::string_view name);
// Sets a property from text: enumerations by identifier, integers by
// StrToInt, sets by identifiers, strings and chars as text; other kinds
// are left alone.
void SetPropValueText(TObject* obj, std::string_view name, const WideString& text);
