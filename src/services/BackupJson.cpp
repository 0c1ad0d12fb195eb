#include "services/BackupJson.h"
#include "models/AppSettings.h"

BackupSettingsValues BackupSettingsValues::from(const AppSettings& s) {
    BackupSettingsValues v;
    v.userWeight = s.userWeight();
    v.userHeight = s.userHeight();
    v.sensitivityLevel = s.sensitivityLevel();
    v.recordingMode = s.recordingMode();
    v.storageLimitMB = s.storageLimitMB();
    v.colorSkin = s.colorSkin();
    v.appTheme = s.appTheme();
    v.disclaimerEnabled = s.disclaimerEnabled();
    v.screenDimDelay = s.screenDimDelay();
    return v;
}

void BackupSettingsValues::applyTo(AppSettings& s) const {
    if (userWeight)
        s.setUserWeight(*userWeight);
    if (userHeight)
        s.setUserHeight(*userHeight);
    if (sensitivityLevel)
        s.setSensitivityLevel(*sensitivityLevel);
    if (recordingMode)
        s.setRecordingMode(*recordingMode);
    if (storageLimitMB)
        s.setStorageLimitMB(*storageLimitMB);
    if (colorSkin)
        s.setColorSkin(*colorSkin);
    if (appTheme)
        s.setAppTheme(*appTheme);
    if (disclaimerEnabled)
        s.setDisclaimerEnabled(*disclaimerEnabled);
    if (screenDimDelay)
        s.setScreenDimDelay(*screenDimDelay);
}
