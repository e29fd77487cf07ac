#pragma once

#include <QString>
#include <memory>
#include <vector>

class TPriBase;

// One entry per object kind: the number that tags its records in documents
// and on the clipboard, its class name, what the user calls it, and how to
// make an empty one. The factory and the document builder go by this list,
// so a new kind is added here rather than in switches.
struct TObjectKindInfo {
    int number;
    const char* className;
    const char* caption;
    std::unique_ptr<TPriBase> (*make)();
};

const std::vector<TObjectKindInfo>& ObjectKinds();
// Null for an unknown number or name.
const TObjectKindInfo* FindObjectKind(int number);
const TObjectKindInfo* FindObjectKind(const QString& className);
