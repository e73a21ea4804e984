<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="de_DE">
<context>
    <name>Quillmere</name>
    <message>
        <source>Quillmere</source>
        <extracomment>Sign-in screen: the app's name as its title</extracomment>
        <translation>Quillmere</translation>
    </message>
    <message>
        <source>%1 – eine Community.</source>
        <extracomment>Sign-in screen: tagline under the title; %1 is the list of vehicle kinds</extracomment>
        <translation>%1 – eine Community.</translation>
    </message>
    <message>
        <source>Passwort vergessen?</source>
        <extracomment>Sign-in screen: link that opens the password reset sheet</extracomment>
        <translation>Passwort vergessen?</translation>
    </message>
    <message>
        <source>Einloggen</source>
        <extracomment>Sign-in screen: button that signs in with e-mail and password</extracomment>
        <translation>Einloggen</translation>
    </message>
    <message>
        <source>G</source>
        <extracomment>Sign-in screen: Google's letter on the Google button</extracomment>
        <translation>G</translation>
    </message>
    <message>
        <source>Mit Google fortfahren</source>
        <extracomment>Sign-in screen: label of the Google button</extracomment>
        <translation>Mit Google fortfahren</translation>
    </message>
    <message>
        <source>Noch kein Konto? Jetzt registrieren</source>
        <extracomment>Sign-in screen: link that opens the registration sheet</extracomment>
        <translation>Noch kein Konto? Jetzt registrieren</translation>
    </message>
    <message>
        <source>Registrieren</source>
        <extracomment>Registration sheet: title</extracomment>
        <translation>Registrieren</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <extracomment>Registration and Google profile sheets: button that closes the sheet</extracomment>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Deine Fahrzeuge</source>
        <extracomment>Registration and Google profile sheets: heading over the vehicle category chips</extracomment>
        <translation>Deine Fahrzeuge</translation>
    </message>
    <message>
        <source>Wähle mindestens eine Kategorie – damit personalisieren wir Feed, Garage, Shop und die Reparatur-Datenbank für dich.</source>
        <extracomment>Registration sheet: explanation under the vehicle heading</extracomment>
        <translation>Wähle mindestens eine Kategorie – damit personalisieren wir Feed, Garage, Shop und die Reparatur-Datenbank für dich.</translation>
    </message>
    <message>
        <source>Geburtsdatum</source>
        <extracomment>Registration and Google profile sheets: label of the birth date picker</extracomment>
        <translation>Geburtsdatum</translation>
    </message>
    <message>
        <source>Konto erstellen</source>
        <extracomment>Registration sheet: button that creates the account</extracomment>
        <translation>Konto erstellen</translation>
    </message>
    <message>
        <source>Nutzername wird geprüft …</source>
        <extracomment>Hint under a username field: the availability check runs</extracomment>
        <translation>Nutzername wird geprüft …</translation>
    </message>
    <message>
        <source>Nutzername ist verfügbar.</source>
        <extracomment>Hint under a username field: the name is free</extracomment>
        <translation>Nutzername ist verfügbar.</translation>
    </message>
    <message>
        <source>Dieser Nutzername ist bereits vergeben. Bitte wähle einen anderen.</source>
        <extracomment>Hint under a username field: the name is taken</extracomment>
        <translation>Dieser Nutzername ist bereits vergeben. Bitte wähle einen anderen.</translation>
    </message>
    <message>
        <source>3–24 Zeichen: Buchstaben, Zahlen, Punkt oder Unterstrich.</source>
        <extracomment>Hint under a username field: the name breaks the naming rule</extracomment>
        <translation>3–24 Zeichen: Buchstaben, Zahlen, Punkt oder Unterstrich.</translation>
    </message>
    <message>
        <source>Nutzername konnte nicht geprüft werden. Bitte versuche es erneut.</source>
        <extracomment>Hint under a username field: the check failed</extracomment>
        <translation>Nutzername konnte nicht geprüft werden. Bitte versuche es erneut.</translation>
    </message>
    <message>
        <source>Passwort vergessen</source>
        <extracomment>Password reset sheet: title</extracomment>
        <translation>Passwort vergessen</translation>
    </message>
    <message>
        <source>Schließen</source>
        <extracomment>Password reset sheet: button that closes the sheet</extracomment>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Gib deine E-Mail-Adresse ein. Falls dazu ein Konto existiert, schicken wir dir einen Link zum Zurücksetzen.</source>
        <extracomment>Password reset sheet: explanation over the e-mail field</extracomment>
        <translation>Gib deine E-Mail-Adresse ein. Falls dazu ein Konto existiert, schicken wir dir einen Link zum Zurücksetzen.</translation>
    </message>
    <message>
        <source>Link senden</source>
        <extracomment>Password reset sheet: button that asks for the reset link</extracomment>
        <translation>Link senden</translation>
    </message>
    <message>
        <source>Bestätige deine E-Mail</source>
        <extracomment>E-mail verification screen: title</extracomment>
        <translation>Bestätige deine E-Mail</translation>
    </message>
    <message>
        <source>Wir haben eine Bestätigungs-E-Mail an %1 geschickt. Bitte öffne den Link darin, um dein Konto zu aktivieren.</source>
        <extracomment>E-mail verification screen: explanation; %1 is the account's e-mail address</extracomment>
        <translation>Wir haben eine Bestätigungs-E-Mail an %1 geschickt. Bitte öffne den Link darin, um dein Konto zu aktivieren.</translation>
    </message>
    <message>
        <source>Ich habe bestätigt – weiter</source>
        <extracomment>E-mail verification screen: button that checks the confirmation</extracomment>
        <translation>Ich habe bestätigt – weiter</translation>
    </message>
    <message>
        <source>E-Mail erneut senden</source>
        <extracomment>E-mail verification screen: link that sends the mail again</extracomment>
        <translation>E-Mail erneut senden</translation>
    </message>
    <message>
        <source>Abmelden</source>
        <extracomment>E-mail verification screen: link that signs out</extracomment>
        <translation>Abmelden</translation>
    </message>
    <message>
        <source>Google-Anmeldung</source>
        <extracomment>Google profile sheet: title</extracomment>
        <translation>Google-Anmeldung</translation>
    </message>
    <message>
        <source>Profil fertigstellen</source>
        <extracomment>Google profile sheet: heading</extracomment>
        <translation>Profil fertigstellen</translation>
    </message>
    <message>
        <source>Dein Google-Konto ist verbunden. Ergänze noch deine Angaben, damit wir dein Quillmere-Profil anlegen können.</source>
        <extracomment>Google profile sheet: explanation under the heading</extracomment>
        <translation>Dein Google-Konto ist verbunden. Ergänze noch deine Angaben, damit wir dein Quillmere-Profil anlegen können.</translation>
    </message>
    <message>
        <source>Google-Name übernehmen: %1</source>
        <extracomment>Google profile sheet: button that fills the username field; %1 is the Google account's name</extracomment>
        <translation>Google-Name übernehmen: %1</translation>
    </message>
    <message>
        <source>Profil erstellen</source>
        <extracomment>Google profile sheet: button that creates the profile</extracomment>
        <translation>Profil erstellen</translation>
    </message>
</context>
</TS>
