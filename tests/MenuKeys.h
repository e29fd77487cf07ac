#pragma once

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QStringList>
#include <map>

// What is wrong with the menu keys (the underlined letters, 「ファイル(&F)」)
// of a row of items and of every menu under them: an item with text but no
// key, or two items of one row on the same key. Each menu is told it is
// about to show first, so items it names or fills then are seen as a user
// sees them.
inline QStringList mnemonicFaults(const QList<QAction*>& items, const QString& where) {
    QStringList faults;
    std::map<int, QString> seen;
    for (QAction* a : items) {
        if (a->isSeparator() || a->text().isEmpty()) continue;
        const QKeySequence key = QKeySequence::mnemonic(a->text());
        if (key.isEmpty()) {
            faults << where + QStringLiteral(": 「") + a->text() + QStringLiteral("」 has no key");
        } else if (auto [it, fresh] = seen.emplace(key[0].toCombined(), a->text()); !fresh) {
            faults << where + QStringLiteral(": 「") + a->text() + QStringLiteral("」 and 「") +
                          it->second + QStringLiteral("」 share ") + key.toString();
        }
        if (QMenu* sub = a->menu()) {
            emit sub->aboutToShow();
            faults << mnemonicFaults(sub->actions(), where + QStringLiteral(" > ") + sub->title());
        }
    }
    return faults;
}
