<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="de_DE">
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
        <translation>%1 – one community.</translation>
    </message>
    <message>
        <source>Passwort vergessen?</source>
        <extracomment>Sign-in screen: link that opens the password reset sheet</extracomment>
        <translation>Forgot password?</translation>
    </message>
    <message>
        <source>Einloggen</source>
        <extracomment>Sign-in screen: button that signs in with e-mail and password</extracomment>
        <translation>Sign in</translation>
    </message>
    <message>
        <source>G</source>
        <extracomment>Sign-in screen: Google's letter on the Google button</extracomment>
        <translation>G</translation>
    </message>
    <message>
        <source>Mit Google fortfahren</source>
        <extracomment>Sign-in screen: label of the Google button</extracomment>
        <translation>Continue with Google</translation>
    </message>
    <message>
        <source>Noch kein Konto? Jetzt registrieren</source>
        <extracomment>Sign-in screen: link that opens the registration sheet</extracomment>
        <translation>No account yet? Register now</translation>
    </message>
    <message>
        <source>Registrieren</source>
        <extracomment>Registration sheet: title</extracomment>
        <translation>Register</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <extracomment>Registration and Google profile sheets: button that closes the sheet</extracomment>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Deine Fahrzeuge</source>
        <extracomment>Registration and Google profile sheets: heading over the vehicle category chips</extracomment>
        <translation>Your vehicles</translation>
    </message>
    <message>
        <source>Wähle mindestens eine Kategorie – damit personalisieren wir Feed, Garage, Shop und die Reparatur-Datenbank für dich.</source>
        <extracomment>Registration sheet: explanation under the vehicle heading</extracomment>
        <translation>Pick at least one category – we use it to tailor the feed, garage, shop and repair database to you.</translation>
    </message>
    <message>
        <source>Geburtsdatum</source>
        <extracomment>Registration and Google profile sheets: label of the birth date picker</extracomment>
        <translation>Date of birth</translation>
    </message>
    <message>
        <source>Konto erstellen</source>
        <extracomment>Registration sheet: button that creates the account</extracomment>
        <translation>Create account</translation>
    </message>
    <message>
        <source>Nutzername wird geprüft …</source>
        <extracomment>Hint under a username field: the availability check runs</extracomment>
        <translation>Checking username …</translation>
    </message>
    <message>
        <source>Nutzername ist verfügbar.</source>
        <extracomment>Hint under a username field: the name is free</extracomment>
        <translation>Username is available.</translation>
    </message>
    <message>
        <source>Dieser Nutzername ist bereits vergeben. Bitte wähle einen anderen.</source>
        <extracomment>Hint under a username field: the name is taken</extracomment>
        <translation>This username is already taken. Please choose another one.</translation>
    </message>
    <message>
        <source>3–24 Zeichen: Buchstaben, Zahlen, Punkt oder Unterstrich.</source>
        <extracomment>Hint under a username field: the name breaks the naming rule</extracomment>
        <translation>3–24 characters: letters, numbers, dot or underscore.</translation>
    </message>
    <message>
        <source>Nutzername konnte nicht geprüft werden. Bitte versuche es erneut.</source>
        <extracomment>Hint under a username field: the check failed</extracomment>
        <translation>Could not check the username. Please try again.</translation>
    </message>
    <message>
        <source>Passwort vergessen</source>
        <extracomment>Password reset sheet: title</extracomment>
        <translation>Forgot password</translation>
    </message>
    <message>
        <source>Schließen</source>
        <extracomment>Password reset sheet: button that closes the sheet</extracomment>
        <translation>Close</translation>
    </message>
    <message>
        <source>Gib deine E-Mail-Adresse ein. Falls dazu ein Konto existiert, schicken wir dir einen Link zum Zurücksetzen.</source>
        <extracomment>Password reset sheet: explanation over the e-mail field</extracomment>
        <translation>Enter your email address. If an account exists for it, we will send you a link to reset your password.</translation>
    </message>
    <message>
        <source>Link senden</source>
        <extracomment>Password reset sheet: button that asks for the reset link</extracomment>
        <translation>Send link</translation>
    </message>
    <message>
        <source>Bestätige deine E-Mail</source>
        <extracomment>E-mail verification screen: title</extracomment>
        <translation>Confirm your email</translation>
    </message>
    <message>
        <source>Wir haben eine Bestätigungs-E-Mail an %1 geschickt. Bitte öffne den Link darin, um dein Konto zu aktivieren.</source>
        <extracomment>E-mail verification screen: explanation; %1 is the account's e-mail address</extracomment>
        <translation>We have sent a confirmation email to %1. Please open the link in it to activate your account.</translation>
    </message>
    <message>
        <source>Ich habe bestätigt – weiter</source>
        <extracomment>E-mail verification screen: button that checks the confirmation</extracomment>
        <translation>I have confirmed – continue</translation>
    </message>
    <message>
        <source>E-Mail erneut senden</source>
        <extracomment>E-mail verification screen: link that sends the mail again</extracomment>
        <translation>Send email again</translation>
    </message>
    <message>
        <source>Abmelden</source>
        <extracomment>E-mail verification screen: link that signs out</extracomment>
        <translation>Sign out</translation>
    </message>
    <message>
        <source>Google-Anmeldung</source>
        <extracomment>Google profile sheet: title</extracomment>
        <translation>Google sign-in</translation>
    </message>
    <message>
        <source>Profil fertigstellen</source>
        <extracomment>Google profile sheet: heading</extracomment>
        <translation>Complete your profile</translation>
    </message>
    <message>
        <source>Dein Google-Konto ist verbunden. Ergänze noch deine Angaben, damit wir dein Quillmere-Profil anlegen können.</source>
        <extracomment>Google profile sheet: explanation under the heading</extracomment>
        <translation>Your Google account is connected. Add your details so we can create your Quillmere profile.</translation>
    </message>
    <message>
        <source>Google-Name übernehmen: %1</source>
        <extracomment>Google profile sheet: button that fills the username field; %1 is the Google account's name</extracomment>
        <translation>Use Google name: %1</translation>
    </message>
    <message>
        <source>Profil erstellen</source>
        <extracomment>Google profile sheet: button that creates the profile</extracomment>
        <translation>Create profile</translation>
    </message>
</context>
</TS>
