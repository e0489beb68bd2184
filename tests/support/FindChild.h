#pragma once

#include <QObject>
#include <QString>

// The descendant of parent with this type and object name. Windows keep their widgets private; tests reach them by
// name. A missing one ends the test program with the name it looked for, rather than a null pointer further on.
template <typename T> T* Child(const QObject* parent, const char* objectName)
{
    T* child = parent->findChild<T*>(QLatin1String(objectName));
    if (!child)
        qFatal("No %s named \"%s\" below %s", T::staticMetaObject.className(), objectName,
               parent->metaObject()->className());
    return child;
}
