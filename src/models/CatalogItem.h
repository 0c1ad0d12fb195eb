#pragma once
// Catalogue records of the store: pre-sleep factors and anti-snoring remedies. A night keeps only
// the ids of the items ticked for it. Both types have the same fields; built-in items carry a
// fixed snake-case id and a Russian name, custom items a random upper-case UUID and the user's text.
#include "models/SleepRecords.h"
#include <QString>
#include <memory>
#include <vector>

class ModelContext;

class CatalogItem {
public:
    CatalogItem(QString id, QString name, QString iconName, bool isCustom, bool isActive);
    virtual ~CatalogItem() = default;
    CatalogItem(const CatalogItem&) = delete;
    CatalogItem& operator=(const CatalogItem&) = delete;

    const QString& id() const { return id_; }
    const QString& name() const { return name_; } ///< as entered (Russian for built-in items)
    const QString& iconName() const { return iconName_; } ///< system symbol name
    bool isCustom() const { return isCustom_; }
    bool isActive() const { return isActive_; }

    StoreState& storeState() { return store_; }

private:
    QString id_;
    QString name_;
    QString iconName_;
    bool isCustom_;
    bool isActive_;
    StoreState store_;
};

class Factor final : public CatalogItem {
public:
    using CatalogItem::CatalogItem;
    /// The ten built-in factors in catalogue order; the same objects for the whole process.
    static const std::vector<std::shared_ptr<Factor>>& defaults();
    /// English name of the built-in item with exactly this id when appLanguage is "en";
    /// otherwise (other language, custom or unknown id) name().
    QString localizedName() const;
    /// A new custom factor with a fresh upper-case UUID id, inserted into the context and saved
    /// (a failed save is ignored).
    static std::shared_ptr<Factor> createCustom(ModelContext& context, const QString& name,
                                                const QString& iconName);
};

class Remedy final : public CatalogItem {
public:
    using CatalogItem::CatalogItem;
    static const std::vector<std::shared_ptr<Remedy>>& defaults();
    QString localizedName() const;
    static std::shared_ptr<Remedy> createCustom(ModelContext& context, const QString& name,
                                                const QString& iconName);
};

using FactorPtr = std::shared_ptr<Factor>;
using RemedyPtr = std::shared_ptr<Remedy>;

/// A fresh random UUID in its standard 36-character upper-case form.
QString newUpperCaseUuid();
