#pragma once

#include <QFile>
#include <QTemporaryDir>

#include "CommandsFixture.h"
#include "System/MediaHelperPool.h"
#include "System/PreviewPanel.h"
#include "Support/ProgramPaths.h"

namespace tesselwick::testing {

// Real files in a temporary folder and the real media helper behind the preview panel.
class PreviewFixture : public CommandsFixture {
public:
    QTemporaryDir folder;
    std::shared_ptr<MediaHelperPool> helper = MediaHelperPool::make(*loop, tesselwick::testing::besideThisProgram(TESSELWICK_MEDIA_HELPER_PATH), 1);

    void TearDown() override {
        PreviewPanel::shared().orderOut();
        PreviewPanel::shared().setServices({});
    }
    std::string write(const QString& name, const QByteArray& bytes) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName().toStdString();
    }
};

}  // namespace tesselwick::testing
