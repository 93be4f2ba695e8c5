// Short builders for stored-form trees, for the tests' expected values.
#pragma once

#include "StoredForm.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Leaves the other fields at their defaults, which is the whole value for True, False, Nil and
// Null; the builders below add the one field their kind uses.
inline TStoredValue Kind(TValueKind K) {
    TStoredValue V;
    V.Kind = K;
    return V;
}

inline TStoredValue Int(int64_t I) {
    TStoredValue V = Kind(TValueKind::Integer);
    V.Int = I;
    return V;
}

// Pass a literal with the s suffix when the data contains a zero byte, since a plain literal
// converts only up to the first one.
inline TStoredValue Bytes(TValueKind K, std::string B) {
    TStoredValue V = Kind(K);
    V.Bytes = std::move(B);
    return V;
}

inline TStoredValue Str(std::string S) { return Bytes(TValueKind::String, std::move(S)); }

inline TStoredValue Ident(std::string S) { return Bytes(TValueKind::Ident, std::move(S)); }

inline TStoredValue Wide(std::u16string S) {
    TStoredValue V = Kind(TValueKind::WString);
    V.Wide = std::move(S);
    return V;
}

inline TStoredValue Set(std::vector<std::string> Names) {
    TStoredValue V = Kind(TValueKind::Set);
    V.Names = std::move(Names);
    return V;
}

inline TStoredValue List(std::vector<TStoredValue> Items) {
    TStoredValue V = Kind(TValueKind::List);
    V.Items = std::move(Items);
    return V;
}

// Relies on the x87 80-bit long double, whose ten value bytes come first in memory. The rest of
// the object is padding with no fixed content and would spoil comparisons. 1.5 gives seven zero
// bytes, then C0 FF 3F.
inline TStoredValue Extended(long double X) {
    char Raw[sizeof X];
    std::memcpy(Raw, &X, sizeof X);
    return Bytes(TValueKind::Extended, std::string(Raw, 10));
}

inline TStoredCollectionItem Item(std::vector<TStoredProperty> Props, bool HasIndex = false, int64_t Index = 0) {
    TStoredCollectionItem I;
    I.HasIndex = HasIndex;
    I.Index = Index;
    I.Properties = std::move(Props);
    return I;
}

inline TStoredValue Collection(std::vector<TStoredCollectionItem> Items) {
    TStoredValue V = Kind(TValueKind::Collection);
    V.CollectionItems = std::move(Items);
    return V;
}

// Flags and ChildPos are not parameters; callers set them on the result.
inline TStoredObject Obj(std::string ClassName, std::string Name, std::vector<TStoredProperty> Props,
                         std::vector<TStoredObject> Children = {}) {
    TStoredObject O;
    O.ClassName = std::move(ClassName);
    O.Name = std::move(Name);
    O.Properties = std::move(Props);
    O.Children = std::move(Children);
    return O;
}
