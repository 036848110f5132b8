#pragma once

#include "ScriptedInteraction.h"
#include "SuiteFixture.h"
#include "ui/Guard.h"

#include <QStringList>

// A suite database test that drives widgets: the scripted seam answers every
// prompt, and `errors` keeps what reached the application's exception
// handler (what the user would have seen in the error dialog).
class UiSuiteFixture : public SuiteFixture {
protected:
    void SetUp() override
    {
        SuiteFixture::SetUp();
        ui::setExceptionHandler([this](const std::exception& e) { errors << QString::fromUtf8(e.what()); });
    }

    void TearDown() override { ui::setExceptionHandler({}); }

    testsupport::ScriptedInteraction seam;
    QStringList errors;
};
