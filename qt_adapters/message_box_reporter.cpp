/*
 * Shows a fatal error in a modal box with the critical icon and an OK button, and returns once it
 * is closed.
 */
#include "qt_adapters/message_box_reporter.h"

#include <QMessageBox>

namespace sorvelin {

void MessageBoxReporter::Show(const std::string& title, const std::string& message) {
  QMessageBox box(QMessageBox::Critical, QString::fromStdString(title),
                  QString::fromStdString(message), QMessageBox::Ok);
  box.exec();
}

}  // namespace sorvelin
