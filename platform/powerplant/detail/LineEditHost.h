// The Qt line edit that shows an edit field on the screen. Keys typed into it go to the field's key handling,
// never straight into the line edit; clicks and selections made in it come back to the field.
#pragma once

#include <QLineEdit>
#include <QObject>

class LEditText;

namespace detail {

class LineEditHost : public QObject {
public:
    explicit LineEditHost(LEditText* field);
    ~LineEditHost() override;
    LineEditHost(const LineEditHost&) = delete;
    LineEditHost& operator=(const LineEditHost&) = delete;

    // Places the line edit at the field's frame in its window (made when the window exists), with the text,
    // the selection and the echo mode of the field.
    void Sync(bool visible);
    void Focus(bool focus);
    QLineEdit* Edit() const { return mEdit; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LEditText* mField;
    QLineEdit* mEdit = nullptr;
    bool mSyncing = false;
};

}  // namespace detail
