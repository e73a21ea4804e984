# The account screens: sign-in, registration, password reset, the e-mail verification gate, the
# Google profile completion and the legal consent screen with its gate, with the small models
# behind their fields and buttons.
list(APPEND ACCOUNTS_SOURCES
    screens/BirthDates.cpp screens/BirthDates.h
    screens/FormText.cpp screens/FormText.h
    screens/GoogleProfileForm.cpp screens/GoogleProfileForm.h
    screens/LegalConsentForm.cpp screens/LegalConsentForm.h
    screens/NewProfileForm.cpp screens/NewProfileForm.h
    screens/PasswordResetForm.cpp screens/PasswordResetForm.h
    screens/RegistrationForm.cpp screens/RegistrationForm.h
    screens/SignedInAccount.cpp screens/SignedInAccount.h
    screens/SignInForm.cpp screens/SignInForm.h
)
list(APPEND ACCOUNTS_QML
    screens/qml/AccountSheet.qml
    screens/qml/BirthDateField.qml
    screens/qml/ConsentRow.qml
    screens/qml/EmailVerificationView.qml
    screens/qml/ForgotPasswordView.qml
    screens/qml/GoogleButton.qml
    screens/qml/GoogleProfileCompletionView.qml
    screens/qml/GradientTitle.qml
    screens/qml/LegalConsentGate.qml
    screens/qml/LegalConsentView.qml
    screens/qml/LoginView.qml
    screens/qml/RegisterView.qml
    screens/qml/SheetNavigationBar.qml
    screens/qml/TextLink.qml
    screens/qml/UsernameAvailabilityHint.qml
)
# The English texts of the screens' string-table keys; German devices show the keys themselves.
list(APPEND ACCOUNTS_TRANSLATIONS
    screens/i18n/accounts_screens_de.ts
    screens/i18n/accounts_screens_en.ts
)
# The generated QML type registrations include the headers by their bare file names.
include_directories(${CMAKE_CURRENT_LIST_DIR})
