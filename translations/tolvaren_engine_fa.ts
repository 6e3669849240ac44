<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa" sourcelanguage="en">
<context>
    <name>CustomHeader</name>
    <message>
        <source>&apos;%1&apos; is not a valid header name: use letters, digits and !#$%&amp;&apos;*+-.^_`|~ only</source>
        <translation>«⁨%1⁩» نام سرایند معتبری نیست: فقط حروف، رقم‌ها و ⁨!#$%&amp;&apos;*+-.^_`|~⁩ را به کار ببرید</translation>
    </message>
    <message>
        <source>The header value may not contain line breaks or NUL characters</source>
        <translation>مقدار سرایند نباید شکست خط یا نویسهٔ NUL داشته باشد</translation>
    </message>
</context>
<context>
    <name>EngineFiles</name>
    <message>
        <source>Unsupported browser engine version: Qt WebEngine %1 was found, but this program needs %2 or a newer Qt %3 one.</source>
        <translation>نسخهٔ موتور مرورگر پشتیبانی نمی‌شود: Qt WebEngine ⁨%1⁩ پیدا شد، اما این برنامه به نسخهٔ ⁨%2⁩ یا نسخهٔ جدیدتری از Qt ⁨%3⁩ نیاز دارد.</translation>
    </message>
    <message>
        <source>The browser engine&apos;s files are missing or incomplete. Not found:
%1</source>
        <translation>پرونده‌های موتور مرورگر وجود ندارند یا کامل نیستند. پیدا نشد:
%1</translation>
    </message>
</context>
<context>
    <name>PortText</name>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>«⁨%1⁩» عدد صحیح معتبری نیست</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid port number (%2 to %3)</source>
        <translation>«⁨%1⁩» شمارهٔ درگاه معتبری نیست (از %2 تا %3)</translation>
    </message>
</context>
<context>
    <name>ProxyKinds</name>
    <message>
        <source>Direct</source>
        <translation>مستقیم</translation>
    </message>
    <message>
        <source>Autodetect</source>
        <translation>تشخیص خودکار</translation>
    </message>
    <message>
        <source>System</source>
        <translation>تنظیمات سیستم</translation>
    </message>
    <message>
        <source>Fixed servers</source>
        <translation>سرورهای ثابت</translation>
    </message>
    <message>
        <source>PAC script</source>
        <translation>اسکریپت PAC</translation>
    </message>
</context>
<context>
    <name>ProxySwitches</name>
    <message>
        <source>&apos;%1&apos; is not a valid proxy server: give a host name or an IP address</source>
        <translation>«⁨%1⁩» سرور پراکسی معتبری نیست: نام یک میزبان یا یک نشانی IP وارد کنید</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid script URL: give an address such as http://wpad.example/proxy.pac</source>
        <translation>«⁨%1⁩» نشانی اسکریپت معتبری نیست: نشانی‌ای مانند ⁨http://wpad.example/proxy.pac⁩ وارد کنید</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid bypass list: give host patterns such as *.example.com or 10.0.0.0/8, separated by &apos;;&apos;</source>
        <translation>«⁨%1⁩» فهرست استثنای معتبری نیست: الگوهای میزبان مانند ⁨*.example.com⁩ یا ⁨10.0.0.0/8⁩ را وارد کنید و با «;» از هم جدا کنید</translation>
    </message>
</context>
<context>
    <name>QGuiApplication</name>
    <message>
        <source>QT_LAYOUT_DIRECTION</source>
        <translation>RTL</translation>
    </message>
</context>
<context>
    <name>TBrowser</name>
    <message>
        <source>Accepted files (%1)</source>
        <translation>پرونده‌های پذیرفته (%1)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>همهٔ پرونده‌ها (*)</translation>
    </message>
</context>
<context>
    <name>TBrowserLoad</name>
    <message>
        <source>This page did not finish loading</source>
        <translation>بارگذاری این صفحه کامل نشد</translation>
    </message>
    <message>
        <source>Reload to try again.</source>
        <translation>برای تلاش دوباره، صفحه را دوباره بارگذاری کنید.</translation>
    </message>
    <message>
        <source>%1 sent nothing more of it for %2 seconds.</source>
        <translation>⁨%1⁩ تا %2 ثانیه چیزی از ادامهٔ آن نفرستاد.</translation>
    </message>
    <message>
        <source>The connection to %1 broke off before the whole page came.</source>
        <translation>اتصال به ⁨%1⁩ پیش از رسیدن همهٔ صفحه قطع شد.</translation>
    </message>
</context>
<context>
    <name>TEngine</name>
    <message>
        <source>it did not come up within %1 seconds</source>
        <translation>در %1 ثانیه بالا نیامد</translation>
    </message>
    <message>
        <source>it ended at start</source>
        <translation>هنگام شروع بسته شد</translation>
    </message>
</context>
<context>
    <name>TPageDialogs</name>
    <message>
        <source>Prevent this page from creating additional dialogs</source>
        <translation>جلوگیری از ایجاد کادرهای گفتگوی بیشتر توسط این صفحه</translation>
    </message>
    <message>
        <source>%1 says</source>
        <translation>%1 می‌گوید</translation>
    </message>
    <message>
        <source>Leave this page? Changes you made may not be saved.</source>
        <translation>از این صفحه می‌روید؟ تغییراتی که داده‌اید شاید ذخیره نشوند.</translation>
    </message>
</context>
<context>
    <name>TPageNotifications</name>
    <message>
        <source>Show</source>
        <translation>نمایش</translation>
    </message>
</context>
</TS>
