#pragma once
// RecordingUi that also keeps the folder and the proposed name each save dialog starts with.
#include "platform/ui/RecordingUi.h"

#include <QStringList>

namespace kvtest {

class FolderRecordingUi : public kv::RecordingUi
{
public:
    QString saveFileName(kv::FileDialogRequest &request) override
    {
        saveFolders << request.initialDir;
        saveNames << request.fileName;
        return RecordingUi::saveFileName(request);
    }
    QStringList saveFolders;
    QStringList saveNames;
};

} // namespace kvtest
