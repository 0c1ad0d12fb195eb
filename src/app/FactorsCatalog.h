#pragma once
// The tiles of the factors and remedies picker: the built-in catalogue in catalogue order (names
// in the app language), then the store's custom items in query order (names as typed). Follows
// the store's live queries and the language. Creatable from QML: `FactorsCatalog {}`.
#include "models/CatalogItem.h"
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

class ModelContext;

/// [{id, name, icon}]: every built-in item, then each stored item whose isCustom is true.
template <typename Item>
QVariantList pickerTiles(const std::vector<std::shared_ptr<Item>>& builtIn,
                         const std::vector<std::shared_ptr<Item>>& stored);

class FactorsCatalog : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList factors READ factors NOTIFY factorsChanged FINAL)
    Q_PROPERTY(QVariantList remedies READ remedies NOTIFY remediesChanged FINAL)
    /// The 20 icons a custom item can take, in the order offered.
    Q_PROPERTY(QStringList availableIcons READ availableIcons CONSTANT FINAL)

public:
    explicit FactorsCatalog(QObject* parent = nullptr);
    FactorsCatalog(ModelContext* context, QObject* parent);

    QVariantList factors() const;
    QVariantList remedies() const;
    static QStringList availableIcons();

    /// Stores a new custom item (not ticked); the name is kept exactly as typed.
    Q_INVOKABLE void addCustom(bool isRemedy, const QString& name, const QString& iconName);

signals:
    void factorsChanged();
    void remediesChanged();

private:
    QPointer<ModelContext> context_;
};
