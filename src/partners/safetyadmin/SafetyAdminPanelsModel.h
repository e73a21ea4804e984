#pragma once

#include "engine/SafetyViewModel.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>
#include <qcorotask.h>

#include <optional>

// The state of the administrator's panels in the SOS administration: the partner panel (register,
// approve with a key shown once, revoke) and the enablement panel (the release switches, their
// review confirmations and the service's two addresses, loaded and saved back). Every action runs
// through the screen's SafetyViewModel, whose busy guard and message it shares; a failure becomes
// that model's message. The enablement can be saved only after it was loaded in the same opening
// of its panel: a save never overwrites the server's settings with values it did not read.
class SafetyAdminPanelsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The screen's status model; null until the screen hands it over (nothing runs without it).
    Q_PROPERTY(SafetyViewModel *vm READ vm WRITE setVm NOTIFY vmChanged)
    // Whether each panel is open.
    Q_PROPERTY(bool partnerExpanded READ partnerExpanded NOTIFY partnerExpandedChanged)
    Q_PROPERTY(bool safetyExpanded READ safetyExpanded NOTIFY safetyExpandedChanged)
    // The partner records of the last list, as maps of "id", "name", "statusLine" and "website" in
    // the server's order; empty before the first load.
    Q_PROPERTY(QVariantList partners READ partnerRows NOTIFY partnersChanged)
    // The registration form, as typed; empty at first.
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY formChanged)
    Q_PROPERTY(QString website READ website WRITE setWebsite NOTIFY formChanged)
    Q_PROPERTY(QString privacyURL READ privacyURL WRITE setPrivacyURL NOTIFY formChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY formChanged)
    // The form's own conditions for "Zur Prüfung anlegen" (busy aside).
    Q_PROPERTY(bool registrationReady READ registrationReady NOTIFY formChanged)
    // The review confirmation that goes with an approval.
    Q_PROPERTY(bool reviewed READ reviewed WRITE setReviewed NOTIFY reviewedChanged)
    // Partner id and key of the last approval, until the alert closes; empty for none.
    Q_PROPERTY(QString oneTimeKey READ oneTimeKeyText NOTIFY oneTimeKeyChanged)
    Q_PROPERTY(bool hasOneTimeKey READ hasOneTimeKey NOTIFY oneTimeKeyChanged)
    // The enablement settings as loaded and then edited; all off and empty before a load (which
    // the panel says, and saves nothing then). A load takes only an answer that names every switch.
    Q_PROPERTY(QString servicePrivacyURL READ servicePrivacyURL WRITE setServicePrivacyURL NOTIFY settingsChanged)
    Q_PROPERTY(QString serviceTermsURL READ serviceTermsURL WRITE setServiceTermsURL NOTIFY settingsChanged)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY settingsChanged)
    Q_PROPERTY(bool automatic READ automatic WRITE setAutomatic NOTIFY settingsChanged)
    Q_PROPERTY(bool devices READ devices WRITE setDevices NOTIFY settingsChanged)
    Q_PROPERTY(bool privacy READ privacy WRITE setPrivacy NOTIFY settingsChanged)
    Q_PROPERTY(bool stores READ stores WRITE setStores NOTIFY settingsChanged)
    // True once the settings were read in the current opening of the enablement panel.
    Q_PROPERTY(bool settingsLoaded READ settingsLoaded NOTIFY settingsLoadedChanged)
    // The operator's web domain, named by the address fields' placeholders; never empty.
    Q_PROPERTY(QString operatorDomain READ operatorDomain CONSTANT)

public:
    // The setting that names the operator's web domain.
    static inline const QString operatorDomainKey = QStringLiteral("partners.operatorDomain");
    static inline const QString defaultOperatorDomain = QStringLiteral("quillmere.app");

    explicit SafetyAdminPanelsModel(QObject *parent = nullptr);

    SafetyViewModel *vm() const { return m_vm; }
    void setVm(SafetyViewModel *vm);
    bool partnerExpanded() const { return m_partnerExpanded; }
    bool safetyExpanded() const { return m_safetyExpanded; }
    const QVariantList &partnerRecords() const { return m_partners; }
    QVariantList partnerRows() const;
    QString name() const { return m_name; }
    QString website() const { return m_website; }
    QString privacyURL() const { return m_privacyURL; }
    QString email() const { return m_email; }
    void setName(const QString &value) { setForm(m_name, value); }
    void setWebsite(const QString &value) { setForm(m_website, value); }
    void setPrivacyURL(const QString &value) { setForm(m_privacyURL, value); }
    void setEmail(const QString &value) { setForm(m_email, value); }
    bool registrationReady() const;
    bool reviewed() const { return m_reviewed; }
    void setReviewed(bool reviewed);
    const std::optional<QString> &oneTimeKey() const { return m_oneTimeKey; }
    QString oneTimeKeyText() const { return m_oneTimeKey.value_or(QString()); }
    bool hasOneTimeKey() const { return m_oneTimeKey.has_value(); }
    QString servicePrivacyURL() const { return m_servicePrivacyURL; }
    QString serviceTermsURL() const { return m_serviceTermsURL; }
    bool enabled() const { return m_enabled; }
    bool automatic() const { return m_automatic; }
    bool devices() const { return m_devices; }
    bool privacy() const { return m_privacy; }
    bool stores() const { return m_stores; }
    void setServicePrivacyURL(const QString &value) { setSetting(m_servicePrivacyURL, value); }
    void setServiceTermsURL(const QString &value) { setSetting(m_serviceTermsURL, value); }
    void setEnabled(bool value) { setSetting(m_enabled, value); }
    void setAutomatic(bool value) { setSetting(m_automatic, value); }
    void setDevices(bool value) { setSetting(m_devices, value); }
    void setPrivacy(bool value) { setSetting(m_privacy, value); }
    void setStores(bool value) { setSetting(m_stores, value); }
    bool settingsLoaded() const { return m_settingsLoaded; }
    QString operatorDomain() const;

    // The panel headers: flip the panel, and load through the view model when it opened.
    QCoro::Task<> togglePartners();
    QCoro::Task<> toggleSafety();
    // The buttons' actions, each through the view model's perform().
    QCoro::Task<> registerPartner();
    QCoro::Task<> approve(QString partnerId);
    QCoro::Task<> revoke(QString partnerId);
    QCoro::Task<> saveSettings();
    // The request "saveSafetyAdminSettings" sends: the seven settings as they stand.
    QVariantMap settingsRequest() const;

    Q_INVOKABLE void startTogglePartners() { togglePartners(); }
    Q_INVOKABLE void startToggleSafety() { toggleSafety(); }
    Q_INVOKABLE void startRegister() { registerPartner(); }
    Q_INVOKABLE void startApprove(const QString &partnerId) { approve(partnerId); }
    Q_INVOKABLE void startRevoke(const QString &partnerId) { revoke(partnerId); }
    Q_INVOKABLE void startSave() { saveSettings(); }
    Q_INVOKABLE void startRebuildSearch();
    // The key alert's buttons: copy to this device's clipboard for 120 s, or not; both forget it.
    Q_INVOKABLE void copyKeyAndClose();
    Q_INVOKABLE void closeKey();

Q_SIGNALS:
    void vmChanged();
    void partnerExpandedChanged();
    void safetyExpandedChanged();
    void partnersChanged();
    void formChanged();
    void reviewedChanged();
    void oneTimeKeyChanged();
    void settingsChanged();
    void settingsLoadedChanged();

private:
    using Self = QPointer<SafetyAdminPanelsModel>;

    static QCoro::Task<> loadPartnersOn(Self self);
    static QCoro::Task<> loadSettingsOn(Self self);
    QCoro::Task<> perform(SafetyViewModel::Action action);
    void setForm(QString &field, const QString &value);
    template <typename T>
    void setSetting(T &field, const T &value)
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT settingsChanged();
    }
    void setSettingsLoaded(bool loaded);
    void setOneTimeKey(std::optional<QString> key);

    QPointer<SafetyViewModel> m_vm;
    bool m_partnerExpanded = false;
    bool m_safetyExpanded = false;
    QVariantList m_partners;
    QString m_name;
    QString m_website;
    QString m_privacyURL;
    QString m_email;
    bool m_reviewed = false;
    std::optional<QString> m_oneTimeKey;
    QString m_servicePrivacyURL;
    QString m_serviceTermsURL;
    bool m_enabled = false;
    bool m_automatic = false;
    bool m_devices = false;
    bool m_privacy = false;
    bool m_stores = false;
    bool m_settingsLoaded = false;
};
