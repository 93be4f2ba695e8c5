#include "StoredForm.h"

// Only what the kind gives meaning to is compared, so a value equals itself read back.
bool operator==(const TStoredValue& A, const TStoredValue& B) {
    if (A.Kind != B.Kind)
        return false;
    switch (A.Kind) {
    case TValueKind::List:
        return A.Items == B.Items;
    case TValueKind::Integer:
        return A.Int == B.Int;
    case TValueKind::Extended:
    case TValueKind::String:
    case TValueKind::Ident:
    case TValueKind::Binary:
    case TValueKind::Utf8String:
        return A.Bytes == B.Bytes;
    case TValueKind::Set:
        return A.Names == B.Names;
    case TValueKind::Collection:
        return A.CollectionItems == B.CollectionItems;
    case TValueKind::WString:
        return A.Wide == B.Wide;
    case TValueKind::Null:
    case TValueKind::False:
    case TValueKind::True:
    case TValueKind::Nil:
        return true;
    }
    return false;
}

bool operator==(const TStoredCollectionItem& A, const TStoredCollectionItem& B) {
    return A.HasIndex == B.HasIndex && (!A.HasIndex || A.Index == B.Index) && A.Properties == B.Properties;
}

bool operator==(const TStoredProperty& A, const TStoredProperty& B) { return A.Name == B.Name && A.Value == B.Value; }

bool operator==(const TStoredObject& A, const TStoredObject& B) {
    const bool HasPos = (A.Flags & ffChildPos) != 0;
    return A.Flags == B.Flags && (!HasPos || A.ChildPos == B.ChildPos) && A.ClassName == B.ClassName &&
           A.Name == B.Name && A.Properties == B.Properties && A.Children == B.Children;
}
