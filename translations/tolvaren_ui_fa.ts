<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa" sourcelanguage="en">
<context>
    <name>ErrorDisplay</name>
    <message>
        <source>Unknown error</source>
        <translation>خطای ناشناخته</translation>
    </message>
</context>
<context>
    <name>LoadErrors</name>
    <message>
        <source>The certificate of %1 is not trusted</source>
        <translation>گواهی ⁨%1⁩ مورد اعتماد نیست</translation>
    </message>
    <message>
        <source>The certificate of %1 has expired or is not yet valid</source>
        <translation>گواهی ⁨%1⁩ منقضی شده یا هنوز معتبر نشده است</translation>
    </message>
    <message>
        <source>The certificate of %1 is for another site</source>
        <translation>گواهی ⁨%1⁩ برای سایت دیگری است</translation>
    </message>
    <message>
        <source>The site %1 was not found</source>
        <translation>سایت ⁨%1⁩ پیدا نشد</translation>
    </message>
    <message>
        <source>%1 refused the connection</source>
        <translation>⁨%1⁩ اتصال را نپذیرفت</translation>
    </message>
    <message>
        <source>The connection to %1 was reset</source>
        <translation>اتصال به ⁨%1⁩ ناگهان قطع شد</translation>
    </message>
    <message>
        <source>The connection to %1 broke off</source>
        <translation>اتصال به ⁨%1⁩ نیمه‌کاره قطع شد</translation>
    </message>
    <message>
        <source>%1 stopped answering</source>
        <translation>⁨%1⁩ دیگر پاسخ نمی‌دهد</translation>
    </message>
    <message>
        <source>%1 cannot be reached</source>
        <translation>دسترسی به ⁨%1⁩ ممکن نیست</translation>
    </message>
    <message>
        <source>The certificate of %1 is not valid</source>
        <translation>گواهی ⁨%1⁩ معتبر نیست</translation>
    </message>
    <message>
        <source>%1 could not be loaded</source>
        <translation>⁨%1⁩ بارگذاری نشد</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: ⁨%2⁩</translation>
    </message>
    <message>
        <source>%1: %2 (%3)</source>
        <translation>%1: ⁨%2⁩ (⁨%3⁩)</translation>
    </message>
</context>
<context>
    <name>TDownloadStatus</name>
    <message>
        <source>Download finished</source>
        <translation>دریافت تمام شد</translation>
    </message>
    <message>
        <source>%1 was saved in %2</source>
        <translation>⁨%1⁩ در ⁨%2⁩ ذخیره شد</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>باز کردن</translation>
    </message>
    <message>
        <source>disk full</source>
        <translation>دیسک پر است</translation>
    </message>
    <message>
        <source>no permission to write</source>
        <translation>اجازهٔ نوشتن نیست</translation>
    </message>
    <message>
        <source>the server closed the connection</source>
        <translation>سرور اتصال را بست</translation>
    </message>
    <message>
        <source>%1 completed</source>
        <translation>⁨%1⁩ کامل شد</translation>
    </message>
    <message>
        <source>%1 failed: %2</source>
        <translation>⁨%1⁩ ناموفق ماند: %2</translation>
    </message>
    <message>
        <source>%1 canceled</source>
        <translation>⁨%1⁩ لغو شد</translation>
    </message>
    <message>
        <source>%1 : %2 bytes received</source>
        <translation>⁨%1⁩ : %2 بایت دریافت شد</translation>
    </message>
    <message>
        <source>%1 : %2%</source>
        <translation>⁨%1⁩ : %2٪</translation>
    </message>
</context>
<context>
    <name>TFindBar</name>
    <message>
        <source>Find in page</source>
        <translation>یافتن در صفحه</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>بستن</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 از %2</translation>
    </message>
</context>
<context>
    <name>TMainWindow</name>
    <message>
        <source>Loading...</source>
        <translation>در حال بارگذاری…</translation>
    </message>
    <message>
        <source>Finished</source>
        <translation>تمام شد</translation>
    </message>
    <message>
        <source>Notifications cannot be shown: no notification service runs on this desktop.</source>
        <translation>اعلان‌ها نشان داده نمی‌شوند: هیچ سرویس اعلانی روی این میزکار اجرا نمی‌شود.</translation>
    </message>
</context>
<context>
    <name>TPageCommands</name>
    <message>
        <source>The preferences file was generated successfully</source>
        <translation>پروندهٔ ترجیحات با موفقیت ساخته شد</translation>
    </message>
    <message>
        <source>There was a problem generating the preferences file.</source>
        <translation>در ساختن پروندهٔ ترجیحات مشکلی پیش آمد.</translation>
    </message>
    <message>
        <source>Take snapshot...</source>
        <translation>گرفتن تصویر از صفحه…</translation>
    </message>
    <message>
        <source>Copy displayed text to clipboard</source>
        <translation>رونوشت متن نمایان صفحه در کلیپ‌بورد</translation>
    </message>
    <message>
        <source>Copy HTML to clipboard</source>
        <translation>رونوشت HTML در کلیپ‌بورد</translation>
    </message>
    <message>
        <source>Copy HTML frame identifiers to clipboard</source>
        <translation>رونوشت شناسه‌های قاب‌های HTML در کلیپ‌بورد</translation>
    </message>
    <message>
        <source>Copy HTML frame names to clipboard</source>
        <translation>رونوشت نام قاب‌های HTML در کلیپ‌بورد</translation>
    </message>
    <message>
        <source>Save preferences as...</source>
        <translation>ذخیرهٔ ترجیحات با نام…</translation>
    </message>
    <message>
        <source>Modify HTML document</source>
        <translation>تغییر سند HTML</translation>
    </message>
    <message>
        <source>Print using Javascript</source>
        <translation>چاپ با جاوااسکریپت</translation>
    </message>
    <message>
        <source>Show last server response</source>
        <translation>نمایش آخرین پاسخ سرور</translation>
    </message>
    <message>
        <source>Hide DevTools</source>
        <translation>بستن ابزارهای توسعه‌دهندگان</translation>
    </message>
    <message>
        <source>Show DevTools</source>
        <translation>نمایش ابزارهای توسعه‌دهندگان</translation>
    </message>
    <message>
        <source>URL : %1<byte value="xd"/>
Status : %2<byte value="xd"/>
MimeType : %3<byte value="xd"/>
Post data elements : %4</source>
        <translation>نشانی : ⁨%1⁩<byte value="xd"/>
وضعیت : %2<byte value="xd"/>
نوع MIME : ⁨%3⁩<byte value="xd"/>
شمار اجزای داده‌های ارسالی : %4</translation>
    </message>
    <message>
        <source>URL : %1<byte value="xd"/>
Status : %2<byte value="xd"/>
MimeType : %3</source>
        <translation>نشانی : ⁨%1⁩<byte value="xd"/>
وضعیت : %2<byte value="xd"/>
نوع MIME : ⁨%3⁩</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>اطلاعات</translation>
    </message>
    <message>
        <source>Text files (*.txt)|*.TXT</source>
        <translation>پرونده‌های متنی (*.txt)|*.TXT</translation>
    </message>
    <message>
        <source>Bitmap files (*.bmp)|*.BMP</source>
        <translation>پرونده‌های بیت‌مپ (*.bmp)|*.BMP</translation>
    </message>
    <message>
        <source>Cannot create file &quot;%1&quot;</source>
        <translation>ساختن پروندهٔ «⁨%1⁩» ممکن نیست</translation>
    </message>
</context>
<context>
    <name>TPageGonePanel</name>
    <message>
        <source>This page stopped showing. Reload the page to see it again.</source>
        <translation>نمایش این صفحه متوقف شد. برای دیدن دوبارهٔ آن، صفحه را دوباره بارگذاری کنید.</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>بارگذاری دوباره</translation>
    </message>
</context>
<context>
    <name>TPageGoneReports</name>
    <message>
        <source>The page stopped: its renderer was killed (signal %1).</source>
        <translation>صفحه متوقف شد: فرایند نمایش آن کشته شد (سیگنال %1).</translation>
    </message>
    <message>
        <source>The page stopped: its renderer crashed (code %1).</source>
        <translation>صفحه متوقف شد: فرایند نمایش آن از کار افتاد (کد %1).</translation>
    </message>
    <message>
        <source>The page stopped: its renderer ended with code %1.</source>
        <translation>صفحه متوقف شد: فرایند نمایش آن با کد %1 پایان یافت.</translation>
    </message>
    <message>
        <source>%1 Reload it to show it again.</source>
        <translation>%1 برای نمایش دوبارهٔ آن، صفحه را دوباره بارگذاری کنید.</translation>
    </message>
</context>
<context>
    <name>TPermissionQuestions</name>
    <message>
        <source>%1 wants to know your location. Allow it?</source>
        <translation>سایت %1 می‌خواهد موقعیت مکانی شما را بداند. اجازه می‌دهید؟</translation>
    </message>
    <message>
        <source>%1 wants to show you notifications. Allow it?</source>
        <translation>سایت %1 می‌خواهد به شما اعلان نشان دهد. اجازه می‌دهید؟</translation>
    </message>
    <message>
        <source>%1 wants to use your microphone. Allow it?</source>
        <translation>سایت %1 می‌خواهد از میکروفون شما استفاده کند. اجازه می‌دهید؟</translation>
    </message>
    <message>
        <source>%1 wants to use your camera. Allow it?</source>
        <translation>سایت %1 می‌خواهد از دوربین شما استفاده کند. اجازه می‌دهید؟</translation>
    </message>
    <message>
        <source>%1 wants to use your camera and microphone. Allow it?</source>
        <translation>سایت %1 می‌خواهد از دوربین و میکروفون شما استفاده کند. اجازه می‌دهید؟</translation>
    </message>
    <message>
        <source>%1 wants to capture your screen. Allow it?</source>
        <translation>سایت %1 می‌خواهد از صفحه‌نمایش شما تصویر بگیرد. اجازه می‌دهید؟</translation>
    </message>
    <message>
        <source>%1 wants to capture your screen and its sound. Allow it?</source>
        <translation>سایت %1 می‌خواهد از صفحه‌نمایش و صدای رایانهٔ شما ضبط کند. اجازه می‌دهید؟</translation>
    </message>
    <message>
        <source>%1 wants to read your clipboard. Allow it?</source>
        <translation>سایت %1 می‌خواهد کلیپ‌بورد شما را بخواند. اجازه می‌دهید؟</translation>
    </message>
    <message>
        <source>%1 wants to take over your mouse pointer. Allow it?</source>
        <translation>سایت %1 می‌خواهد نشانگر ماوس را در اختیار بگیرد. اجازه می‌دهید؟</translation>
    </message>
    <message>
        <source>Allow</source>
        <translation>اجازه بده</translation>
    </message>
    <message>
        <source>Don&apos;t allow</source>
        <translation>اجازه نده</translation>
    </message>
</context>
<context>
    <name>TPreferencesDialog</name>
    <message>
        <source>Preferences</source>
        <translation>ترجیحات</translation>
    </message>
    <message>
        <source> Proxy </source>
        <translation> پراکسی </translation>
    </message>
    <message>
        <source>Type</source>
        <translation>نوع</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>سرور</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>درگاه</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>نام کاربری</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>گذرواژه</translation>
    </message>
    <message>
        <source>Script URL</source>
        <translation>نشانی اسکریپت</translation>
    </message>
    <message>
        <source>ByPass list</source>
        <translation>فهرست استثنا</translation>
    </message>
    <message>
        <source> Custom header </source>
        <translation> سرایند سفارشی </translation>
    </message>
    <message>
        <source>Name</source>
        <translation>نام</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>مقدار</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>تأیید</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>انصراف</translation>
    </message>
</context>
<context>
    <name>TPreferencesFlow</name>
    <message>
        <source>The proxy %1 refused the user name and password. Enter them again under Preferences.</source>
        <translation>پراکسی ⁨%1⁩ نام کاربری و گذرواژه را نپذیرفت. آن‌ها را دوباره در «ترجیحات» وارد کنید.</translation>
    </message>
    <message>
        <source>This proxy takes effect only when Tolvaren starts again. Restart now?

The pages you have open, their cookies and log-ins are lost. A proxy user name and password are not carried over: enter them here again after the restart.</source>
        <translation>این پراکسی تنها وقتی به کار می‌آید که تولوارن دوباره اجرا شود. همین حالا دوباره اجرا شود؟

صفحه‌های باز و کوکی‌ها و ورودهای آن‌ها از دست می‌روند. نام کاربری و گذرواژهٔ پراکسی منتقل نمی‌شوند: پس از اجرای دوباره، آن‌ها را دوباره همین‌جا وارد کنید.</translation>
    </message>
    <message>
        <source>Tolvaren could not start again (%1). It goes on with the proxy it had.</source>
        <translation>تولوارن نتوانست دوباره اجرا شود (%1). با همان پراکسی پیشین به کار ادامه می‌دهد.</translation>
    </message>
</context>
<context>
    <name>TSaveDialog</name>
    <message>
        <source>Folder</source>
        <translation>پوشه</translation>
    </message>
    <message>
        <source>File</source>
        <translation>پرونده</translation>
    </message>
    <message>
        <source>%1 file</source>
        <translation>پروندهٔ %1</translation>
    </message>
</context>
<context>
    <name>TSiteLoginDialog</name>
    <message>
        <source>The site refused that user name or password. Try again.</source>
        <translation>سایت این نام کاربری یا گذرواژه را نپذیرفت. دوباره امتحان کنید.</translation>
    </message>
    <message>
        <source>The site %1 asks for a user name and password.</source>
        <translation>سایت %1 نام کاربری و گذرواژه می‌خواهد.</translation>
    </message>
    <message>
        <source>The site says: %1</source>
        <translation>پیام سایت: %1</translation>
    </message>
    <message>
        <source>User name:</source>
        <translation>نام کاربری:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>گذرواژه:</translation>
    </message>
    <message>
        <source>Log in</source>
        <translation>ورود</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>انصراف</translation>
    </message>
</context>
<context>
    <name>TStyleManager</name>
    <message>
        <source>Style &apos;%1&apos; not found</source>
        <translation>سبک «⁨%1⁩» پیدا نشد</translation>
    </message>
</context>
<context>
    <name>TToolsMenu</name>
    <message>
        <source>DevTools</source>
        <translation>ابزارهای توسعه‌دهندگان</translation>
    </message>
    <message>
        <source>Open file...</source>
        <translation>باز کردن پرونده…</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>چاپ</translation>
    </message>
    <message>
        <source>Print to PDF</source>
        <translation>چاپ در پروندهٔ PDF</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>بزرگ‌نمایی</translation>
    </message>
    <message>
        <source>Inc zoom</source>
        <translation>افزایش بزرگ‌نمایی</translation>
    </message>
    <message>
        <source>Dec zoom</source>
        <translation>کاهش بزرگ‌نمایی</translation>
    </message>
    <message>
        <source>Reset zoom</source>
        <translation>بازنشانی بزرگ‌نمایی</translation>
    </message>
    <message>
        <source>Preferences...</source>
        <translation>ترجیحات…</translation>
    </message>
    <message>
        <source>Resolve host...</source>
        <translation>یافتن نشانی میزبان…</translation>
    </message>
    <message>
        <source>HTML files|*.htm;*.html|Text files|*.txt|PDF files|*.pdf|Image files|*.jpg;*.jpeg;*.png;*.bmp;*.gif</source>
        <translation>پرونده‌های HTML|*.htm;*.html|پرونده‌های متنی|*.txt|پرونده‌های PDF|*.pdf|پرونده‌های تصویر|*.jpg;*.jpeg;*.png;*.bmp;*.gif</translation>
    </message>
    <message>
        <source>The PDF file was generated successfully</source>
        <translation>پروندهٔ PDF با موفقیت ساخته شد</translation>
    </message>
    <message>
        <source>There was a problem generating the PDF file.</source>
        <translation>در ساختن پروندهٔ PDF مشکلی پیش آمد.</translation>
    </message>
    <message>
        <source>Hide DevTools</source>
        <translation>بستن ابزارهای توسعه‌دهندگان</translation>
    </message>
    <message>
        <source>Show DevTools</source>
        <translation>نمایش ابزارهای توسعه‌دهندگان</translation>
    </message>
    <message>
        <source>PDF files (*.pdf)|*.PDF</source>
        <translation>پرونده‌های PDF (*.pdf)|*.PDF</translation>
    </message>
    <message>
        <source>Resolve host</source>
        <translation>یافتن نشانی میزبان</translation>
    </message>
    <message>
        <source>URL :</source>
        <translation>نشانی :</translation>
    </message>
    <message>
        <source>There was a problem resolving the host.<byte value="xd"/>
Error code : %1</source>
        <translation>در یافتن نشانی میزبان مشکلی پیش آمد.<byte value="xd"/>
کد خطا : %1</translation>
    </message>
    <message>
        <source>Resolved IPs : %1</source>
        <translation>نشانی‌های IP یافته‌شده : ⁨%1⁩</translation>
    </message>
</context>
</TS>
