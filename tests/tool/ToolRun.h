#pragma once

// Runs the built velmora-tool and hands back its exit status and output.
#include "platform/AppFolder.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

struct ToolRun {
    int status;
    QByteArray out, err;
};

inline ToolRun runTool(const QStringList& args) {
    QProcess p;
    p.start(applicationFolder() + "velmora-tool", args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}
