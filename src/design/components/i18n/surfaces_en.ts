<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="de_DE">
<context>
    <name>Quillmere</name>
    <message>
        <source>E-Mail</source>
        <extracomment>Placeholder of the e-mail field of the sign-in, registration and password reset forms</extracomment>
        <translation>Email</translation>
    </message>
    <message>
        <source>Passwort</source>
        <extracomment>Placeholder of the password field of the sign-in form</extracomment>
        <translation>Password</translation>
    </message>
    <message>
        <source>Passwort (min. 6 Zeichen)</source>
        <extracomment>Placeholder of the password field of the registration form</extracomment>
        <translation>Password (min. 6 characters)</translation>
    </message>
    <message>
        <source>Nutzername</source>
        <extracomment>Placeholder of the username field of the registration form and the Google profile completion</extracomment>
        <translation>Username</translation>
    </message>
</context>
</TS>
